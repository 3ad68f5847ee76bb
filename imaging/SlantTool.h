// The slant-removal fallback: when no destination image can be made in this
// process, the page goes through a temporary file ("rm") to pipit.exe beside
// this library, which straightens it with quillet.dll in its own process.
#pragma once

#include <windows.h>

#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace orv {

// 0 with a view of the input (whose buffer now holds the tool's result
// lines) in out; -4526 when the tool is ended at the application's cancel
// lent to the page's store; or -4500: the file cannot be written, the tool
// cannot be started, fails or does not end in time, or fewer result bytes
// than the page holds come back.
int rm_slant_outprocess(IOrvImage* in, IOrvImage** out, IOrvInformationStore* store = nullptr);

// The 28-byte header (width, length, sync, xres twice, bits per pixel, 0)
// and the sync x length bytes of the lines; 0 or an HRESULT.
HRESULT write_bmp_file_for_quillet(const char* fileName, IOrvImage* image);

// Every byte of sync x length, also for 1-bit images.
void invert_image_data(IOrvImage* image);

}  // namespace orv
