// Debug dumps of page images.
#pragma once

#include "orv/OrvImage.h"

namespace orv {

// Writes the image as a BMP file of that name in the temporary folder
// (OrvGetTempPath); the result of write_bmp_file.
HRESULT write_bmp_to_temp(IOrvImage* image, const char* fileName);

}  // namespace orv
