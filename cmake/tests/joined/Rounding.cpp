// Calls its own Scale(double); after Levels.cpp's directive, orv::levels'
// Scale(int) would be the better match for Scale(3).
namespace {
double Scale(double value) { return value * 1.5; }
}  // namespace

double RoundedScale() { return Scale(3); }
