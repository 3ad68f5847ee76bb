// An unscoped enum's enumerators are names of the file's level.
namespace {
enum Exit {
    kExitOk = 0,
    kExitFailed = 6,
};
}  // namespace

int ExitCode(bool ok) { return ok ? kExitOk : kExitFailed; }
