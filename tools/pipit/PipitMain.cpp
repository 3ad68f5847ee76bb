// pipit.exe: removes the slant of the page in the temporary file that the
// deskew step hands over when it cannot allocate the straightened page, with
// quillet.dll in this process. Windows subsystem, no window; the answer is
// the exit code (0, or the HRESULT of the failing step). Until the result is
// written the file stays as the caller wrote it.
#include <windows.h>

#include <algorithm>
#include <string>

#include "ImageFactory.h"
#include "ModuleFolder.h"
#include "ArgumentText.h"
#include "ToolFileIo.h"
#include "ToolLoaders.h"
#include "ToolLog.h"
#include "orv/EntryGuard.h"

namespace {

constexpr int32_t kDefaultSlice = 128;  // lightness below which pixels are ink

// A reference released on every way out.
struct ImageRef {
    orv::CImg* image = nullptr;
    ~ImageRef() {
        if (image) image->Release();
    }
};

int32_t DeskewSlice() {
    const std::string ini = orv::FileBesideModule(GetModuleHandleA(nullptr), "PFS.ini");
    const int slice = int(GetPrivateProfileIntA("PFS", "DeskewSlice", kDefaultSlice, ini.c_str()));
    return std::clamp(slice, 0, 255);
}

HRESULT RemoveSlant(const std::string& path) {
    using namespace orv;
    ToolLogPrintf("rm_slant(%s) start", path.c_str());
    const bool dumps = ToolSwitchOn("pipit_output_bmp");
    ImageRef source;
    {
        CToolFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        HRESULT hr = file.valid() ? read_bmp_file(file.get(), &source.image) : LastErrorResult();
        if (FAILED(hr)) {
            ToolLogPrintf("read_bmp_file error 0x%x", unsigned(hr));
            return hr;
        }
    }
    CImg* src = source.image;
    DumpBmp(dumps, src, path + "_input.bmp");

    ImageInfo info;
    info.width = src->get_width();
    info.length = src->get_length();
    info.sync = src->get_sync();
    info.xres = src->get_xres();
    info.yres = src->get_yres();
    info.bpp = src->get_spp() * src->get_bps();
    ImageRef dest;
    dest.image = create_image(info);
    if (!dest.image) {
        ToolLogPrintf("memory error dst");
        return E_OUTOFMEMORY;
    }
    CToolQuilletDll quillet;
    if (HRESULT hr = quillet.load(); hr != 0) {
        ToolLogPrintf("quillet.load() error 0x%x", unsigned(hr));
        return hr;
    }
    const int32_t slice = DeskewSlice();
    const uint32_t bytes = uint32_t(src->get_sync()) * uint32_t(src->get_length());
    int32_t mode = quillet::kModeOther;
    if (info.bpp == 1) {
        // 1 means white for the library.
        uint8_t* data = src->get_data();
        for (uint32_t i = 0; i < bytes; ++i) data[i] = uint8_t(~data[i]);
        mode = quillet::kModeBinary;
    }
    quillet.rms_modeset(mode);
    if (quillet.rm_slant(src->get_data(), dest.image->get_data(), src->get_sync(), src->get_width(), src->get_length(),
                         info.bpp, slice) != 0) {
        ToolLogPrintf("failed");
        return E_FAIL;
    }
    ToolLogPrintf("success");
    DumpBmp(dumps, dest.image, path + "_output.bmp");
    CToolFile out(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) return LastErrorResult();
    if (HRESULT hr = WriteExactly(out.get(), dest.image->get_data(), bytes); FAILED(hr)) return hr;
    ToolLogPrintf("rm_slant() end");
    return S_OK;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ToolLogOpen("pipit.log", "quillet_writelog");
    // A fault ends the tool with its HRESULT like any other failure.
    const HRESULT hr = orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [] {
        return RemoveSlant(orv::text::ArgumentText(GetCommandLineA()));
    });
    ToolLogClose();
    return int(hr);
}
