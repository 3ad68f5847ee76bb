// A source without a directive whose header adds to orv::levels: joined
// before Levels.cpp, that source's directive would find Scale(long) too.
#include "MoreLevels.h"

long TripledLevel(long level) { return orv::levels::Scale(level); }
