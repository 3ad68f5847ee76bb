// A directive in a function's block ends with the block.
#include "Levels.h"

int DoubledLevel(int level) {
    using namespace orv::levels;
    return 2 * Scale(level);
}
