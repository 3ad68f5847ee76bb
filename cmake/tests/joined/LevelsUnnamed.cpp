// The directive in an unnamed namespace at the file's level: a lookup from
// the file's level searches the unnamed namespace's directives too, so it is
// the file's directive.
#include "Levels.h"

namespace {
using namespace orv::levels;
}  // namespace

int EighthLevel(int level) { return Scale(level) / 8; }
