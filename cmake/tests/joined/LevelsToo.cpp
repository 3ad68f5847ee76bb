// The same directive and the same header as Levels.cpp, and none of its
// names: joined after it, it finds just what it finds alone.
#include "Levels.h"

using namespace orv::levels;

int QuarteredLevel(int level) { return Scale(level) / 4; }
