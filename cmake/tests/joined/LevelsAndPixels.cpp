// Levels.cpp's directive and Pixels.h, which Levels.cpp does not include.
#include "Levels.h"
#include "Pixels.h"

using namespace orv::levels;

double HalvedScaledLevel(int level) { return orv::pixels::Half(Scale(level)); }
