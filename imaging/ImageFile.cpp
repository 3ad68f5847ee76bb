/*
 * Joins the temporary folder and a file name into one path and passes the image's geometry and
 * pixels to write_bmp_file.
 */
#include "ImageFile.h"

#include <cstring>

#include "BmpFile.h"
#include "PfsConfig.h"

namespace orv {

HRESULT write_bmp_to_temp(IOrvImage* image, const char* fileName) {
    if (!image || !fileName) return E_INVALIDARG;
    char path[MAX_PATH] = {};
    const uint32_t folder = OrvGetTempPath(path);
    // The sum must stay below MAX_PATH to leave room for the terminating zero: of 260 characters,
    // 259 are usable.
    if (folder == 0 || folder >= MAX_PATH || folder + strlen(fileName) >= MAX_PATH) return E_INVALIDARG;
    strcat(path, fileName);
    BmpFileInfo info;
    info.width = image->get_width();
    info.length = image->get_length();
    info.sync = image->get_sync();
    info.xres = image->get_xres();
    info.yres = image->get_yres();
    info.bpp = image->get_bpp();
    info.data = image->get_data();
    return write_bmp_file(path, &info);
}

}  // namespace orv
