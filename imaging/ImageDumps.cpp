/*
 * Writes numbered debug copies of pages when a registry value asks for them. Both public functions
 * go through Dump, which skips null and compressed images, takes the file number from the value,
 * stores the next one and then writes the file.
 */
#include "ImageDumps.h"

#include <windows.h>

#include <cstdio>

#include "ImageFactory.h"
#include "ImageFile.h"
#include "OrvIPModule.h"

namespace orv {

namespace {

// A JPEG stream is no raster: written as lines it would be read far past its end.
bool IsCompressed(IOrvImage* image) {
    IOrvImage2* compressed = nullptr;
    // An image without this interface counts as uncompressed.
    if (FAILED(image->QueryInterface(IID_IOrvImage2, reinterpret_cast<void**>(&compressed))) || !compressed)
        return false;
    const bool yes = compressed->is_compressed() != 0;
    compressed->Release();
    return yes;
}

// The image with its horizontal resolution in both directions, as a BMP file.
void WriteDumpImage(IOrvImage* image, const char* fileName) {
    ImageInfo info;
    info.data = image->get_data();
    info.width = image->get_width();
    info.length = image->get_length();
    info.sync = image->get_sync();
    info.xres = info.yres = image->get_xres();
    info.bpp = image->get_bpp();
    // The view neither copies the pixels nor holds the image, which is enough because it is
    // released before this function returns.
    CImg* view = create_image_on_buffer(info);
    if (!view) return;
    write_bmp_to_temp(view, fileName);
    view->Release();
}

void Dump(IOrvImage* image, const char* valueName, const char* nameFormat) {
    if (!image || IsCompressed(image)) return;
    HKEY key = nullptr;
    // Write access is needed as well, since the counter is stored back; a user without the key
    // gets no dumps.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDumpSwitchKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof(number);
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(number) || number == 0) {
        RegCloseKey(key);
        return;
    }
    char fileName[64];
    snprintf(fileName, sizeof(fileName), nameFormat, static_cast<int>(number));
    // The count moves on before the file is written, so a failed write still uses up its number: 5
    // names image005.bmp and leaves 6.
    const DWORD next = number + 1;
    RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&next), sizeof(next));
    RegCloseKey(key);
    WriteDumpImage(image, fileName);
}

}  // namespace

void DumpRawImage(IOrvImage* image) { Dump(image, "rawimage", "raw_image%03d.bmp"); }

void DumpImage(IOrvImage* image) { Dump(image, "image", "image%03d.bmp"); }

}  // namespace orv
