// Helpers in an unnamed namespace, indented: the names are the file's.
namespace {
    constexpr int kLimit = 255;

    int Clamp(int value) { return value > kLimit ? kLimit : value; }
}  // namespace

int ClampedLevel(int level) { return Clamp(level); }
