/*
 * Gathers the bands of a page and turns them into one JPEG at its end. execute() only collects;
 * the first execute_end() adds its own band, writes prefix and pixels to a temporary file, runs
 * the tool on it and reads the answer back through ReadJpegImage(). Shape values come from the
 * last band collected, the length from the sum of all. After a success m_done makes further
 * execute_end() calls pass their input on until Init() or UnInit() clears it.
 */
#include "JpegCompressionBlock.h"

#include <new>
#include <string>

#include "InfoLog.h"
#include "JpegCompression2.h"
#include "JpegImg.h"
#include "OrvDll.h"
#include "PageBands.h"
#include "StockImage.h"
#include "TempFiles.h"
#include "ToolFile.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kJpegTool = "siskin.exe";

}  // namespace

int CJpegCompressionBlock::Init(IOrvAlmanac* info) {
    m_info = info;
    m_reverse = BandsReversed(info);
    m_totalLines = 0;
    m_done = false;
    return 0;
}

int CJpegCompressionBlock::UnInit() {
    m_done = false;
    return 0;
}

void CJpegCompressionBlock::release_bands() {
    for (IOrvImage* band : m_bands) band->Release();
    m_bands.clear();
}

// Takes ownership by clearing the caller's pointer, but only on success: if the deque cannot grow,
// the band stays with the caller. In reverse mode bands of 100, 100 and 50 lines are stored last
// first, and the total is 250 either way.
int CJpegCompressionBlock::collect(IOrvImage*& in) {
    if (!in) return 0;
    try {
        if (m_reverse)
            m_bands.push_front(in);
        else
            m_bands.push_back(in);
    } catch (const std::bad_alloc&) {
        return isis::kOutOfMemory;
    }
    m_width = in->get_width();
    m_sync = in->get_sync();
    m_xres = in->get_xres();
    m_yres = in->get_yres();
    m_bpp = in->get_bpp();
    m_spp = in->get_spp();
    m_bps = in->get_bps();
    m_totalLines += in->get_length();
    in = nullptr;
    return 0;
}

int CJpegCompressionBlock::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = nullptr;
    return collect(in);
}

// Quality, header and the collected bands, each band's pixels swapped first.
int CJpegCompressionBlock::write_page(const std::string& fileName) {
    CFile file;
    if (!file.open(fileName, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS)) return LastErrorAsHresult();
    toolfile::Header header;
    header.width = m_width;
    header.length = m_totalLines;
    header.sync = m_sync;
    header.xres = m_xres;
    header.yres = m_yres;
    header.bpp = m_bpp;
    uint8_t prefix[toolfile::kJpegPrefixBytes];
    toolfile::WriteJpegPrefix(m_info ? m_info->get_value(ALMANAC_APP, AV_JPEG_QUALITY) : 0, header, prefix);
    if (int32_t hr = WriteAll(file, prefix, sizeof(prefix)); hr != 0) return hr;
    for (IOrvImage* band : m_bands) {
        const pixels::Raster lines{band->get_data(), band->get_width(), band->get_length(), band->get_sync()};
        // Swaps in place without swapping back, since execute_end() releases the bands right after
        // writing.
        if (band->get_bpp() == 24) pixels::SwapOuterBytes(lines);
        uint32_t bytes = 0;
        // A band whose byte count cannot be computed is reported as out of memory.
        if (!pixels::ImageBytes(lines.sync, lines.length, &bytes)) return isis::kOutOfMemory;
        if (int32_t hr = WriteAll(file, lines.data, bytes); hr != 0) return hr;
    }
    return 0;
}

int CJpegCompressionBlock::execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("CJpegCompressionBlock::execute_end() start");
    if (m_done) {
        *out = in;
        LogTrace("CJpegCompressionBlock::execute_end() out");
        return 0;
    }
    *out = nullptr;
    if (int result = collect(in); result != 0) return result;
    const std::string fileName = get_temp_file_name("jg");
    // The file goes on every way out below, not only after siskin ran.
    int result = write_page(fileName);
    // Saved before the reset below, because the JPEG image still needs the page's length.
    const int32_t pageLines = m_totalLines;
    release_bands();
    m_totalLines = 0;
    DWORD exitCode = 0;
    if (result == 0 && !RunTool(kJpegTool, fileName, &exitCode, store)) result = ToolRunFailure(isis::kOutOfMemory);
    if (result == 0 && exitCode != 0) {
        LogError("siskin.exe exit code %d", static_cast<int>(exitCode));
        // The tool's exit code itself becomes the step's result.
        result = static_cast<int>(exitCode);
    }
    IOrvImage* jpeg = nullptr;
    if (result == 0) {
        // siskin ended well: what it left must be the page's JPEG.
        jpeg = ReadJpegImage(fileName, {m_width, pageLines, m_sync, m_xres, m_yres, m_spp, m_bps});
        if (!jpeg) result = isis::kOutOfMemory;
    }
    DeleteTempFile(fileName);
    if (result != 0) return result;
    *out = jpeg;
    // Set only on success; after a failure the next call collects and tries again.
    m_done = true;
    LogTrace("CJpegCompressionBlock::execute_end() out");
    return 0;
}

}  // namespace orv
