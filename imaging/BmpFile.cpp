/*
 * Writes an image to disk as a BMP: the headers first, then the rows one at a time through a
 * single reused buffer. A small handle owner closes the file on each return, and the first error
 * ends the writing.
 */
#include "BmpFile.h"

#include <new>
#include <vector>

#include "BmpLayout.h"
#include "orv/HResultMap.h"

namespace orv {

namespace {

// One file opened for writing, closed on every way out.
class WriteFile {
public:
    explicit WriteFile(const char* name)
        : m_handle(CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~WriteFile() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;

    // Has to be asked straight after construction, since a later API call may overwrite the
    // thread's last error.
    HRESULT open_result() const { return m_handle == INVALID_HANDLE_VALUE ? HresultFromWin32(GetLastError()) : S_OK; }
    HRESULT write(const void* bytes, size_t count) {
        DWORD written = 0;
        if (!::WriteFile(m_handle, bytes, static_cast<DWORD>(count), &written, nullptr)) return HresultFromWin32(GetLastError());
        return S_OK;
    }

private:
    HANDLE m_handle;
};

}  // namespace

HRESULT write_bmp_file(const char* fileName, const BmpFileInfo* info) {
    if (!fileName || !info || !bmp::Supported(info->bpp)) return E_INVALIDARG;
    WriteFile file(fileName);
    if (HRESULT hr = file.open_result(); FAILED(hr)) return hr;
    const std::vector<uint8_t> headers = bmp::Headers(info->width, info->length, info->bpp, info->xres, info->yres);
    if (HRESULT hr = file.write(headers.data(), headers.size()); FAILED(hr)) return hr;
    std::vector<uint8_t> row;
    try {
        row.resize(bmp::RowBytes(info->width, info->bpp));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // BMP rows run from the bottom up, so an image of 3 lines is written as y = 2, 1, 0.
    for (int32_t y = info->length - 1; y >= 0; --y) {
        bmp::Row(info->data + static_cast<intptr_t>(y) * info->sync, info->width, info->bpp, row.data());
        if (HRESULT hr = file.write(row.data(), row.size()); FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace orv
