// The same directive in a namespace's block, indented.
#include "Levels.h"

namespace orv {
    using namespace levels;

    int HalvedLevel(int level) { return Scale(level) / 2; }
}  // namespace orv
