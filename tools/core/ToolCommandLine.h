// The tools' command line: the program's path (in double quotes or up to the
// first blank), then everything after it is the one argument. Portable.
#pragma once

#include <string>

namespace orv::toolpipe {

std::string ArgumentText(const char* commandLine);

}  // namespace orv::toolpipe
