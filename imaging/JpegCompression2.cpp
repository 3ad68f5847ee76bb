/*
 * Compresses a gray or colour page through a temporary file. execute() swaps colour bytes for the
 * encoder, lets it write the file, and has ReadJpegImage() turn the result into an image. Success
 * is judged by the file alone, so a missing library, a failed encoder and an unreadable file all
 * end in the same fallback.
 */
#include "JpegCompression2.h"

#include <cstdlib>
#include <new>
#include <string>

#include "InfoLog.h"
#include "JpegImg.h"
#include "PageBands.h"
#include "TempFiles.h"
#include "ToolFile.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kSourceName = "JpegCompression";

// Swapping twice restores the pixels, which execute() relies on when no JPEG came out.
void SwapIfColour(IOrvImage* image) {
    if (image->get_bpp() == 24)
        pixels::SwapOuterBytes({image->get_data(), image->get_width(), image->get_length(), image->get_sync()});
}

}  // namespace

CJpegImg* ReadJpegImage(const std::string& fileName, const JpegPageShape& shape) {
    uint8_t* stream = nullptr;
    int32_t size = 0;
    if (int32_t hr = ReadWholeFile(fileName, &stream, &size); hr != 0) {
        LogError("error 0x%x %s %d", static_cast<unsigned>(hr), kSourceName, __LINE__);
        return nullptr;
    }
    // An empty file is what GetTempFileName made and the encoder left when it
    // failed; it is no JPEG, nor is anything that does not start like one.
    if (!toolfile::StartsLikeJpeg(stream, static_cast<size_t>(size))) {
        LogError("error 0x%x %s %d", static_cast<unsigned>(E_FAIL), kSourceName, __LINE__);
        std::free(stream);
        return nullptr;
    }
    CJpegImg* jpeg = new (std::nothrow) CJpegImg(shape.width, shape.length, shape.sync, shape.xres, shape.yres);
    if (!jpeg) {
        LogError("no memory %s %d", kSourceName, __LINE__);
        std::free(stream);
        return nullptr;
    }
    jpeg->set_samples(shape.spp, shape.bps);
    // From here the image owns the stream and frees it with std::free; the earlier exits after a
    // successful read free it themselves.
    jpeg->set_stream(stream, size);
    return jpeg;
}

int CJpegCompression2::Init(IOrvAlmanac* info) {
    // Kept because the quality is read anew for every page, so info must outlive the calls to
    // execute().
    m_info = info;
    return LoadStepLibrary(m_dll, isis::kBadArgument, kLogError, "m_jpeg->load() error 0x%x in CJpegCompression2::Init()");
}

int CJpegCompression2::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    // 1-bit pages, like a null one, pass through as they are.
    if (!in || in->get_bpp() == 1) return 0;
    SwapIfColour(in);
    const std::string fileName = get_temp_file_name("tjp");
    if (m_dll && m_dll->save_JPEG) {
        const int32_t quality = m_info ? m_info->get_value(ALMANAC_APP, AV_JPEG_QUALITY) : 0;
        m_dll->save_JPEG(fileName.c_str(), in->get_data(), in->get_width(), in->get_length(), in->get_xres(),
                         in->get_spp() == 3 ? jpeg::kColourBgr : jpeg::kGray, in->get_sync(), quality);
    }
    IOrvImage* jpeg = ReadJpegImage(fileName, {in->get_width(), in->get_length(), in->get_sync(), in->get_xres(),
                                               in->get_yres(), in->get_spp(), in->get_bps()});
    // The file goes on every way out, not only after a successful read.
    DeleteTempFile(fileName);
    if (!jpeg) {
        // The page goes on uncompressed, so its colour bytes must return to their former order.
        SwapIfColour(in);
        return 0;
    }
    *out = jpeg;
    return 0;
}

}  // namespace orv
