// Writing an image as a Windows BMP file (debug dumps).
#pragma once

#include <windows.h>

#include <cstdint>

namespace orv {

// What the writer needs of an image. The data belongs to the caller here.
struct BmpFileInfo {
    int32_t width = 0;
    int32_t length = 0;
    int32_t sync = 0;
    int32_t xres = 0;
    int32_t yres = 0;
    int32_t bpp = 1;
    uint8_t* data = nullptr;
};

// E_INVALIDARG for a null argument or a depth other than 1, 8 or 24;
// E_OUTOFMEMORY without a row buffer; else 0 or the first file error as an HRESULT.
HRESULT write_bmp_file(const char* fileName, const BmpFileInfo* info);

}  // namespace orv
