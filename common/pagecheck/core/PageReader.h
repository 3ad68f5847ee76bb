// A page file read into a Page for the check: a baseline TIFF (either byte
// order, uncompressed, one or more strips; 1-bit, gray or RGB) or a JPEG
// (baseline or progressive, gray or colour, decoded by libjpeg; its JFIF
// density in dots per inch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PageCheck.h"

namespace pagecheck {

// False, with a reason in `error`, for anything that is not such a page.
bool readPage(const std::vector<std::uint8_t>& bytes, Page& page, std::string& error);
bool readPageFile(const std::string& path, Page& page, std::string& error);

}  // namespace pagecheck
