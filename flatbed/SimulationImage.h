// The simulation's page: an image filled from a bitmap file ("C:\24.bmp" for
// colour, "C:\8.bmp" otherwise), or white with three slanted lines when the
// file cannot be used.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "BitmapLayout.h"
#include "Img.h"
#include "ImageInfo.h"

namespace glassbed {

struct BitmapData {
    bmp::BitmapLayout layout;
    std::vector<uint8_t> data;  // top line first
};

// E_INVALIDARG for a null path or out; E_FAIL for a file that cannot be opened
// or is no bitmap this reader takes; a read error as its HRESULT.
HRESULT ReadBitmapFile(const char* path, BitmapData* out);

// The file the simulation reads for a depth.
const char* SimulationBitmapPath(int32_t bpp);

// A new image as create_image makes it, filled from `path`; when the path does
// not exist the user picks a file first ("Simulation mode: Select bmp file for
// output image"; Cancel keeps the path). Null when the image cannot be made.
orv::CImg* MakeSimulationImage(const orv::ImageInfo& info, const char* path);

}  // namespace glassbed
