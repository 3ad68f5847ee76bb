// Names Scale only through a macro of its header: joined after a source
// that declares its own Scale, its directive would reach that one too.
#include "LevelsMacro.h"

using namespace orv::levels;

int MacroLevel(int level) { return SCALED(level); }
