/*
 * Moves whole files and image lines through Win32 handles for the tools. read_bmp_file reads the
 * fixed header with ReadExactly, checks it against the bytes still left in the file, then has an
 * image made and fills its lines with the same helper. Failures travel back as HRESULTs, with the
 * last error turned into one by LastErrorResult. DumpBmp and ToolSwitchOn serve the debug copies
 * and their registry switches.
 */
#include "ToolFileIo.h"

#include <algorithm>

#include "BmpFile.h"
#include "ImageFactory.h"
#include "Registry.h"
#include "ToolFile.h"
#include "ToolLog.h"
#include "orv/ToolPipe.h"

namespace orv {

namespace {

constexpr DWORD kFilePieceBytes = 16 * 1024 * 1024;  // per ReadFile / WriteFile

}  // namespace

HRESULT LastErrorResult() {
    const DWORD e = GetLastError();
    // A last error of 0 becomes E_FAIL, so a failed call is not reported as success.
    return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
}

HRESULT ReadExactly(HANDLE file, void* to, uint64_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(to);
    while (count) {
        // A count of 40 MiB goes as pieces of 16, 16 and 8 MiB; a count of 0 makes no call and
        // gives S_OK.
        const DWORD piece = DWORD(std::min<uint64_t>(count, kFilePieceBytes));
        DWORD got = 0;
        if (!ReadFile(file, bytes, piece, &got, nullptr)) return LastErrorResult();
        // ReadFile succeeds with fewer bytes at the end of the file, so a short piece has to be
        // turned into an error here.
        if (got != piece) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        bytes += piece;
        count -= piece;
    }
    return S_OK;
}

HRESULT WriteExactly(HANDLE file, const void* from, uint64_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(from);
    while (count) {
        const DWORD piece = DWORD(std::min<uint64_t>(count, kFilePieceBytes));
        DWORD put = 0;
        if (!WriteFile(file, bytes, piece, &put, nullptr)) return LastErrorResult();
        if (put != piece) return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
        bytes += piece;
        count -= piece;
    }
    return S_OK;
}

HRESULT read_bmp_file(HANDLE file, CImg** out) {
    *out = nullptr;
    uint8_t head[toolfile::kHeaderBytes];
    HRESULT hr = ReadExactly(file, head, sizeof head);
    LARGE_INTEGER size = {}, at = {}, zero = {};
    if (SUCCEEDED(hr) && (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, zero, &at, FILE_CURRENT)))
        hr = LastErrorResult();
    if (FAILED(hr)) return hr;
    toolfile::Header header;
    // The lines must fit in what follows the header, hence size minus current position. The clamp
    // to 0 keeps a negative difference from turning into a huge unsigned count.
    const toolfile::Refusal refusal =
        toolfile::ReadHeader(head, uint64_t(std::max<int64_t>(size.QuadPart - at.QuadPart, 0)), &header);
    ToolLogPrintf("width is %d", header.width);
    ToolLogPrintf("length is %d", header.length);
    ToolLogPrintf("sync is %d", header.sync);
    ToolLogPrintf("dpi is %d", header.xres);
    ToolLogPrintf("bpp is %d", header.bpp);
    hr = S_OK;
    CImg* image = nullptr;
    if (refusal != toolfile::Refusal::None) {
        hr = toolpipe::kResultInvalidData;
    } else {
        ImageInfo info;
        info.width = header.width;
        info.length = header.length;
        info.sync = header.sync;
        info.xres = header.xres;
        info.yres = header.yres;
        info.bpp = header.bpp;
        image = create_image(info);
        if (!image) hr = E_OUTOFMEMORY;
    }
    if (image) {
        // The byte count comes from the image that was made, so the read matches that image's own
        // sync and length.
        hr = ReadExactly(file, image->get_data(), uint64_t(image->get_sync()) * uint64_t(image->get_length()));
        if (FAILED(hr)) {
            // A partly filled image is released, so the caller gets either a complete image or
            // null with the error.
            image->Release();
            image = nullptr;
        }
    }
    *out = image;
    return hr;
}

void DumpBmp(bool enabled, IOrvImage* image, const std::string& path) {
    if (!enabled || !image) return;
    BmpFileInfo info;
    info.width = image->get_width();
    info.length = image->get_length();
    info.sync = image->get_sync();
    info.xres = image->get_xres();
    info.yres = image->get_xres();
    info.bpp = image->get_bpp();
    info.data = image->get_data();
    write_bmp_file(path.c_str(), &info);
}

bool ToolSwitchOn(const char* name) {
    DWORD value = 0;
    return ReadUserDword(kToolSwitchKey, name, &value) && value != 0;
}

}  // namespace orv
