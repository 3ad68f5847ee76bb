/*
 * Has the external pipit.exe rework a page by way of a temporary file. write_bmp_file_for_quillet
 * writes a header and the pixels; rm_slant_outprocess runs the tool on that file, reads the result
 * back over the page's own pixels and returns a view of the same page. *out is set on success
 * only, so a caller must not count on it after an error code.
 */
#include "SlantTool.h"

#include <string>

#include "FileHandle.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "PixelOps.h"
#include "TempFiles.h"
#include "ToolFile.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

// Size of all the pixel data, not of one line: sync and the line count both go in. It stays 0 if
// ImageBytes sets nothing.
uint32_t LineBytes(IOrvImage* image) {
    uint32_t bytes = 0;
    pixels::ImageBytes(image->get_sync(), image->get_length(), &bytes);
    return bytes;
}

}  // namespace

void invert_image_data(IOrvImage* image) {
    pixels::Invert({image->get_data(), image->get_width(), image->get_length(), image->get_sync()});
}

HRESULT write_bmp_file_for_quillet(const char* fileName, IOrvImage* image) {
    CFileHandle file;
    if (HRESULT hr = file.create(fileName); FAILED(hr)) return hr;
    toolfile::Header header;
    header.width = image->get_width();
    header.length = image->get_length();
    header.sync = image->get_sync();
    header.xres = image->get_xres();
    header.yres = image->get_xres();  // the tool reads the horizontal resolution twice
    header.bpp = image->get_bpp();
    uint8_t bytes[toolfile::kHeaderBytes];
    toolfile::WriteHeader(header, bytes);
    if (HRESULT hr = file.write(bytes, sizeof(bytes)); FAILED(hr)) return hr;
    return file.write(image->get_data(), LineBytes(image));
}

int rm_slant_outprocess(IOrvImage* in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("rm_slant_outprocess start");
    const std::string name = get_temp_file_name("rm");
    if (HRESULT hr = write_bmp_file_for_quillet(name.c_str(), in); FAILED(hr)) {
        LogError("write_bmp_file_for_quillet error 0x%x", static_cast<unsigned>(hr));
        // A write that broke off may have left part of the page on disk.
        DeleteTempFile(name);
        return isis::kOutOfMemory;
    }
    DWORD exitCode = 0;
    if (!RunTool("pipit.exe", name, &exitCode, store)) {
        const int failure = ToolRunFailure(isis::kOutOfMemory);
        DeleteTempFile(name);
        return failure;
    }
    // The tool ran but reported a failure, so its file is not read back.
    if (exitCode != 0) {
        LogTrace("pipit error 0x%x", static_cast<unsigned>(exitCode));
        DeleteTempFile(name);
        return isis::kOutOfMemory;
    }
    bool readBack = false;
    {
        // The tool has replaced the file's contents with the result lines only.
        CFileHandle file;
        // The read asks for as many bytes as the page has and skips no header, so the result must
        // have the page's size. The braces end the handle's life before DeleteTempFile, as Windows
        // does not delete a file held open without delete sharing.
        readBack = SUCCEEDED(file.open(name.c_str(), GENERIC_READ)) && SUCCEEDED(file.read(in->get_data(), LineBytes(in)));
    }
    // The file holds the page's pixels: it goes on every way out.
    DeleteTempFile(name);
    // A read that broke off may already have overwritten part of the page.
    if (!readBack) return isis::kOutOfMemory;
    CImg* view = create_image_view(in);
    if (!view) return isis::kOutOfMemory;
    *out = view;
    LogTrace("rm_slant_outprocess out");
    return 0;
}

}  // namespace orv
