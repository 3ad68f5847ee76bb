// Levels.cpp's directive and a header Levels.cpp does not include, which
// declares only in orv::levels: read after Levels.cpp's directive, its own
// lookups find orv::levels' names first anyway.
#include "Levels.h"
#include "MoreLevels.h"

using namespace orv::levels;

long WidenedLevel(long level) { return Scale(level) + 1; }
