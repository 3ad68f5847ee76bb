/*
 * Makes the page image that stands in for a scan. MakeSimulationImage() creates the image first,
 * then looks for the file, reads it whole into a BitmapData and copies its lines across. A failure
 * to read or a different depth leads to the drawn pattern instead of an error, so null means only
 * that the image itself could not be created.
 */
#include "SimulationImage.h"

#include <commdlg.h>

#include <cstring>

#include "ImageFactory.h"
#include "orv/HResultMap.h"

namespace glassbed {

namespace {

// HRESULT_FROM_WIN32(0) is S_OK, so a failure that left no error code must become E_FAIL or the
// caller would take it for success.
HRESULT LastErrorHresult() {
    const DWORD error = GetLastError();
    return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// Reads exactly `size` bytes; a short read means the file ended early.
HRESULT ReadExactly(HANDLE file, void* buffer, DWORD size) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, size, &read, nullptr)) return LastErrorHresult();
    return read == size ? S_OK : E_FAIL;
}

// Reads straight through without seeking, so the calls must keep the file's order: file header,
// info header, palette, lines. The result is stored only at the end, which leaves *out unchanged
// on failure.
HRESULT ReadOpenBitmap(HANDLE file, BitmapData* out) {
    uint8_t headers[bmp::kHeaderBytes] = {};
    HRESULT hr = ReadExactly(file, headers, bmp::kFileHeaderBytes);
    if (FAILED(hr)) return hr;
    // The letters "BM", which open every bitmap file.
    if (headers[0] != 0x42 || headers[1] != 0x4D) return E_FAIL;
    hr = ReadExactly(file, headers + bmp::kFileHeaderBytes, bmp::kInfoHeaderBytes);
    if (FAILED(hr)) return hr;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return LastErrorHresult();
    bmp::BitmapLayout layout;
    if (bmp::ParseBitmapHeaders(headers, sizeof(headers), static_cast<uint64_t>(size.QuadPart), &layout) != 0)
        return E_FAIL;
    // Room for 256 entries of four bytes. It stays zero without a palette; its first byte is
    // handed to FinishBitmapData().
    uint8_t palette[1024] = {};
    if (layout.palette_bytes > 0) {
        hr = ReadExactly(file, palette, layout.palette_bytes);
        if (FAILED(hr)) return hr;
    }
    std::vector<uint8_t> data;
    // The size comes from the file, so the allocation may throw; callers expect an HRESULT and no
    // exception.
    try {
        data.resize(layout.data_bytes);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // Bottom line first in the file: the buffer is filled from its last line up.
    for (int32_t i = 0; i < layout.height; ++i) {
        // With a height of 3, the lines go to rows 2, 1 and 0.
        hr = ReadExactly(file, data.data() + static_cast<size_t>(layout.height - 1 - i) * layout.sync, layout.sync);
        if (FAILED(hr)) return hr;
    }
    bmp::FinishBitmapData(data.data(), layout, palette[0]);
    out->layout = layout;
    out->data.swap(data);
    return S_OK;
}

// The dialog edits a copy, so a cancelled choice leaves the caller's path as it was.
void PickBitmapFile(char* path, DWORD size) {
    char picked[MAX_PATH] = {};
    lstrcpynA(picked, path, sizeof(picked));
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.lpstrFilter = "bitmap(*.bmp)\0*.bmp\0";
    dialog.lpstrFile = picked;
    dialog.nMaxFile = sizeof(picked);
    dialog.lpstrTitle = "Simulation mode: Select bmp file for output image";
    dialog.lpstrDefExt = "bmp";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (GetOpenFileNameA(&dialog)) lstrcpynA(path, picked, size);
}

void DrawSlantedLines(orv::CImg* image) {
    std::memset(image->get_data(), 255, static_cast<size_t>(image->get_sync()) * image->get_length());
    const int32_t width = image->get_width();
    const uint32_t value = image->get_bpp() == 24 ? 255 : 0;
    for (int32_t i = 0; i < image->get_length(); ++i) {
        image->set_pixel(i % width, i, value);
        image->set_pixel((2 * i) % width, i, value);
        image->set_pixel((3 * i) % width, i, value);
    }
}

}  // namespace

HRESULT ReadBitmapFile(const char* path, BitmapData* out) {
    if (path == nullptr || out == nullptr) return E_INVALIDARG;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return E_FAIL;
    const HRESULT hr = ReadOpenBitmap(file, out);
    CloseHandle(file);
    return hr;
}

const char* SimulationBitmapPath(int32_t bpp) { return bpp == 24 ? "C:\\24.bmp" : "C:\\8.bmp"; }

orv::CImg* MakeSimulationImage(const orv::ImageInfo& info, const char* path) {
    orv::CImg* image = orv::create_image(info);
    if (image == nullptr) return nullptr;
    char file[MAX_PATH] = {};
    lstrcpynA(file, path ? path : "", sizeof(file));
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) PickBitmapFile(file, sizeof(file));
    BitmapData bitmap;
    // The depths must match because lines are copied without conversion; line lengths may differ,
    // as both are passed along.
    if (SUCCEEDED(ReadBitmapFile(file, &bitmap)) && bitmap.layout.bpp == image->get_bpp())
        bmp::CopyBitmapLines(bitmap.data.data(), bitmap.layout, image->get_data(), image->get_sync(),
                             image->get_length());
    else
        DrawSlantedLines(image);
    return image;
}

}  // namespace glassbed
