// A program's command line whose one argument is all that follows the
// program's path (in double quotes, or up to the first blank), as the tools
// that take a temporary file's path read it. Portable.
#pragma once

#include <string>

namespace orv::text {

std::string ArgumentText(const char* commandLine);

}  // namespace orv::text
