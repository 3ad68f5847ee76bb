// The same enumerator in another enum.
namespace {
enum Outcome { kExitOk, kExitBusy };
}  // namespace

int BusyCode(bool busy) { return busy ? kExitBusy : kExitOk; }
