// Debug copies of the pages a pipeline takes in and hands out, as BMP files
// in the temporary folder, switched on by the user's registry values
// "rawimage" and "image" (the number of the next file).
#pragma once

#include "orv/OrvImage.h"

namespace orv {

constexpr const char* kDumpSwitchKey = "SOFTWARE\\Norvi Electronics Inc.\\XB360";  // HKCU

// raw_image%03d.bmp while "rawimage" is a non-zero DWORD, which then counts on.
void DumpRawImage(IOrvImage* image);
// image%03d.bmp while "image" is a non-zero DWORD.
void DumpImage(IOrvImage* image);

}  // namespace orv
