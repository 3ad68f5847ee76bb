// orvjpeg.dll: save_JPEG, standard call, exported by its plain name
// (orvjpeg.def); the portable core does the work.
#include <cstdint>

#include "JpegWriter.h"

extern "C" int32_t __stdcall save_JPEG(const char* path, const uint8_t* data, int32_t width, int32_t length,
                                       int32_t dpi, int32_t colour, int32_t sync, int32_t quality) {
    return orv::jpegcore::SaveJpeg(path, data, width, length, dpi, colour, sync, quality);
}
