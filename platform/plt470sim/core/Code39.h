// Code 39 bar patterns, for the barcode on the built-in test page.
#pragma once

#include <string>
#include <vector>

namespace plt470sim {

// Module widths of a Code 39 symbol for `text` (which should carry its own
// '*' start and stop characters): bars and spaces alternate, starting with a
// bar; each entry is 1 (narrow) or `wide`; characters are separated by one
// narrow space. Characters outside the Code 39 set are skipped.
std::vector<int> code39Modules(const std::string& text, int wide);

}  // namespace plt470sim
