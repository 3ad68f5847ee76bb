/*
 * Turns a gray page into a 1-bit page through the library's table binarisation. Init loads the
 * library and keeps the user level in m_level; execute aligns the page's lines if needed, makes a
 * 1-bit target, calls the library with the converted level, inverts the answer and hands out a
 * view of it. Until that last step the output pointer is the input page, so after a failure both
 * pointers name the same image.
 */
#include "Grellin.h"

#include <algorithm>
#include <cstring>

#include "ImageFactory.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kSourceName = "Grellin";
constexpr int32_t kLevelScale = 0x65;

// A copy of the page with lines of a multiple of 4 bytes; null without memory.
IOrvImage* CopyWithAlignedLines(IOrvImage* in) {
    ImageInfo info;
    info.width = in->get_width();
    info.length = in->get_length();
    // One byte per pixel, rounded up to a multiple of 4: a width of 10 gives (10 + 3) / 4 * 4 =
    // 12.
    info.sync = (in->get_width() + 3) / 4 * 4;
    info.xres = in->get_xres();
    info.yres = in->get_yres();
    info.bpp = in->get_bpp();
    CImg* copy = create_image(info);
    if (!copy) return nullptr;
    // The shorter of the two line lengths, so that the copy neither reads past a source line nor
    // writes past a new one.
    const size_t bytes = static_cast<size_t>(std::min(in->get_sync(), info.sync));
    for (int32_t y = 0; y < info.length; ++y)
        std::memcpy(copy->get_data() + static_cast<size_t>(y) * info.sync,
                    in->get_data() + static_cast<size_t>(y) * in->get_sync(), bytes);
    return copy;
}

}  // namespace

// A rising user level lowers the result: 1 gives 0 / 255 + 50 = 50, 128 gives -50 + 50 = 0, and
// 255 gives -100 + 50 = -50, the division cutting towards zero.
int32_t CGrellin::LibraryLevel(int32_t level) { return (kLevelScale - kLevelScale * level) / 255 + 50; }

int CGrellin::Init(IOrvAlmanac* info) {
    // Without the library the page is binarised by nothing (logged at execute).
    if (int32_t result = LoadStepLibrary(m_dll, 0, kLogError, "m_dll.load() error %x %s %d", kSourceName, __LINE__);
        result != 0)
        return result;
    // Only the low 16 bits count; a missing almanac or a value of 0 ends as level 1.
    const int32_t value = info ? info->get_value(ALMANAC_APP, AV_TEXT_ENHANCE_PARAM) & 0xFFFF : 0;
    m_level = std::clamp(value, 1, 255);
    return 0;
}

int CGrellin::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    LogTrace("CGrellin::execute() start");
    *out = in;
    if (!in) return 0;
    if (in->get_sync() % 4 != 0) {
        IOrvImage* copy = CopyWithAlignedLines(in);
        if (!copy) return isis::kOutOfMemory;
        // The parameter is the caller's own pointer, so its reference to the old page is given up
        // and the pointer moves on to the copy.
        in->Release();
        in = copy;
        *out = in;
    }
    ImageInfo info;
    info.width = in->get_width();
    info.length = in->get_length();
    // Whole bytes first, then a multiple of 4: 100 pixels need 13 bytes and get 16.
    info.sync = ((info.width + 7) / 8 + 3) / 4 * 4;
    info.xres = in->get_xres();
    info.yres = in->get_yres();
    info.bpp = 1;
    CImg* dest = create_image(info);
    if (!dest) return isis::kOutOfMemory;
    // A missing library or entry yields -1 and so shares the error path of a failed call; only 1
    // is success.
    const int32_t result =
        m_dll && m_dll->Table_Bina_Ex
            ? m_dll->Table_Bina_Ex(in->get_data(), in->get_sync(), in->get_length(), 0, 0, in->get_width(),
                                  in->get_length(), dest->get_data(), dest->get_sync() * dest->get_length(),
                                  dest->get_sync(), LibraryLevel(m_level))
            : -1;
    if (result != 1) {
        LogTrace("m_ip->Grellin_Bina_Ex error %d", static_cast<int>(result));
        dest->Release();
        return isis::kBadArgument;
    }
    pixels::Invert(dest->raster());
    CImg* view = create_image_view(dest);
    // The view holds its own reference, so the pixels outlive this release; if no view was made,
    // it frees the target.
    dest->Release();
    if (!view) return isis::kOutOfMemory;
    view->pack_lines(1);
    *out = view;
    LogTrace("CGrellin::execute() end");
    return 0;
}

}  // namespace orv
