// siskin.exe: compresses the page in the temporary file that the banded JPEG
// step hands over: reads the quality, the header and the lines, deletes the
// file and has orvjpeg.dll write the JPEG stream under the same path.
// Windows subsystem, no window; the answer is the exit code. A refused or
// unreadable file is left as it was.
#include <windows.h>

#include <string>

#include "ArgumentText.h"
#include "ToolFileIo.h"
#include "ToolLoaders.h"
#include "ToolLog.h"
#include "orv/EntryGuard.h"

namespace {

constexpr int32_t kDefaultQuality = 75;

HRESULT Compress(const std::string& path) {
    using namespace orv;
    ToolLogPrintf("siskin(%s) start", path.c_str());
    int32_t quality = kDefaultQuality;
    CImg* image = nullptr;
    {
        CToolFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        HRESULT hr = file.valid() ? ReadExactly(file.get(), &quality, sizeof quality) : LastErrorResult();
        if (SUCCEEDED(hr)) {
            ToolLogPrintf("cmpression rate is %d", quality);
            hr = read_bmp_file(file.get(), &image);
        }
        if (FAILED(hr)) {
            ToolLogPrintf("read_bmp_file error 0x%x", unsigned(hr));
            return hr;
        }
    }
    DeleteFileA(path.c_str());
    DumpBmp(ToolSwitchOn("siskin_output_bmp"), image, path + "_input.bmp");
    CToolJpegDll jpegdll;
    if (HRESULT hr = jpegdll.load(); hr != 0) {
        ToolLogPrintf("jpegdll.load() error 0x%x", unsigned(hr));
        image->Release();
        return hr;
    }
    jpegdll.save_JPEG(path.c_str(), image->get_data(), image->get_width(), image->get_length(), image->get_xres(),
                      image->get_spp() == 3 ? jpeg::kColourBgr : jpeg::kGray, image->get_sync(), quality);
    ToolLogPrintf("siskin() end");
    image->Release();
    return S_OK;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ToolLogOpen("siskin.log", "siskin_writelog");
    // A fault ends the tool with its HRESULT like any other failure.
    const HRESULT hr = orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [] {
        return Compress(orv::text::ArgumentText(GetCommandLineA()));
    });
    ToolLogClose();
    return int(hr);
}
