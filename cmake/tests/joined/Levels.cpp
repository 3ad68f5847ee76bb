// A source whose file-level using-directive reaches every source after it
// in a joined file.
#include "Levels.h"

using namespace orv::levels;

int ScaledLevel(int level) { return Scale(level); }
