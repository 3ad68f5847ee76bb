// Another source's helper of the same name, indented the same way.
namespace {
    long Clamp(long value, long high) { return value > high ? high : value; }
}  // namespace

long ClampedCount(long count) { return Clamp(count, 99); }
