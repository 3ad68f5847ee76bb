/*
 * Converts pages to the window's size and resolution with the library's ReduceMoire, which is
 * steered by a command in m_info. Init fills m_info and sends the set-up command, execute sends
 * the page or band, and UnInit sends the release. The same m_info goes into every call, since the
 * library reports back in it what is allocated and how many lines it holds. The band version cuts
 * its output to the lines the library made and fetches the held ones in execute_end.
 */
#include "ReduceMoireResolutionConvert.h"

#include <algorithm>

#include "ImageDescriptor.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "IpStepSupport.h"
#include "orv/IsisErrors.h"

namespace orv {

int CReduceMoireResolutionConvert::Init(IOrvAlmanac* info) {
    if (int32_t hr = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, class_name()); hr != 0) return hr;
    // Clearing m_info also clears allocated, which UnInit goes by, so UnInit must run before Init
    // is used again.
    m_info = {};
    m_info.size = ip::kReduceMoireSize;
    if (info) {
        const int32_t unit = info->get_unit();
        m_info.dest_xres = info->get_xres(ALMANAC_APP);
        m_info.dest_yres = info->get_yres(ALMANAC_APP);
        m_info.dest_width = info->get_width(ALMANAC_APP, 0);
        m_info.dest_length = info->get_length(ALMANAC_APP, 0);
        m_info.source_xres = info->get_xres(ALMANAC_SCANNER);
        m_info.source_yres = info->get_xres(ALMANAC_SCANNER);
        m_info.source_width = Scaled(info->get_width(ALMANAC_APP, 1), m_info.source_xres, unit);
        m_info.source_length = Scaled(info->get_length(ALMANAC_APP, 1), m_info.source_yres, unit);
    }
    if (int32_t r = call(nullptr, nullptr, ip::kMoireSetUp); r != 0) {
        LogTrace("m_ip->ReduceMoire(NULL, NULL, &m_Info) error %d", static_cast<int>(r));
        return isis::kBadArgument;
    }
    return 0;
}

int CReduceMoireResolutionConvert::UnInit() {
    if (m_info.allocated == 0) return 0;
    if (int32_t r = call(nullptr, nullptr, ip::kMoireRelease); r != 0)
        LogTrace("m_ip->ReduceMoire(NULL, NULL, &m_Info) error %d", static_cast<int>(r));
    return 0;
}

int32_t CReduceMoireResolutionConvert::call(IPImageDesc* dest, const IPImageDesc* source, int32_t command) {
    m_info.command = command;
    // A missing library or entry gives -1, which the callers treat like any other library error.
    return m_ip && m_ip->ReduceMoire ? m_ip->ReduceMoire(dest, source, &m_info) : -1;
}

CImg* CReduceMoireResolutionConvert::new_destination(int32_t length, int32_t bpp) const {
    ImageInfo info;
    info.width = m_info.dest_width;
    info.length = length;
    info.xres = m_info.dest_xres;
    info.yres = m_info.dest_yres;
    info.bpp = bpp;
    return create_image(info);
}

// *out starts as the input, so a null page and each error exit leave the input there; the new
// image replaces it after the library has succeeded.
int CReduceMoireResolutionConvert::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    const IPImageDesc source = DescribeImage(in);
    CImg* dest = new_destination(m_info.dest_length, in->get_bpp());
    if (!dest) return isis::kOutOfMemory;
    IPImageDesc destDesc = DescribeImage(dest);
    if (int32_t r = call(&destDesc, &source, ip::kMoireWholePage); r != 0) {
        LogTrace("m_ip->ReduceMoire error %d", static_cast<int>(r));
        dest->Release();
        return isis::kBadArgument;
    }
    *out = dest;
    return 0;
}

int CReduceMoireResolutionConvertBlock::Init(IOrvAlmanac* info) {
    const int r = CReduceMoireResolutionConvert::Init(info);
    // Nothing else sets this flag to true, so a new page in bands needs a new Init.
    if (r == 0) m_firstBand = true;
    return r;
}

int32_t CReduceMoireResolutionConvertBlock::band_lines(int32_t lines) const {
    return Scaled(lines, m_info.dest_length, m_info.source_length);
}

int CReduceMoireResolutionConvertBlock::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    const IPImageDesc source = DescribeImage(in);
    // The estimate gets 5 spare lines: at 1000 source to 500 destination lines, a band of 100 gets
    // 50 + 5 = 55, and if the library makes 48, the image is cut to 48.
    const int32_t allocated = band_lines(in->get_length()) + 5;
    CImg* dest = new_destination(allocated, in->get_bpp());
    if (!dest) return isis::kOutOfMemory;
    IPImageDesc destDesc = DescribeImage(dest);
    const bool first = m_firstBand;
    if (int32_t r = call(&destDesc, &source, first ? ip::kMoireFirstBand : ip::kMoireLaterBand); r != 0) {
        LogTrace("m_ip->ReduceMoire error %d", static_cast<int>(r));
        dest->Release();
        return isis::kBadArgument;
    }
    // execute_end may come without an image, so the sample layout is kept from the first band that
    // succeeds.
    if (first) {
        m_spp = in->get_spp();
        m_bps = in->get_bps();
        m_firstBand = false;
    }
    // Every band, not only the first, has as many lines as the library made,
    // and never more than were allocated.
    const int32_t lines = ClampLines(destDesc.length, allocated);
    if (lines == 0) {
        dest->Release();
        *out = nullptr;
        return 0;
    }
    KeepFirstLines(dest, lines);
    *out = dest;
    return 0;
}

int CReduceMoireResolutionConvertBlock::execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (m_info.held_lines == 0) return 0;
    // Bounds the library's count: with a source_length of 7000, -3 becomes 0 and 9000 becomes
    // 7000. The inner max keeps the upper bound from falling below the lower, which std::clamp
    // does not allow.
    const int32_t held = std::clamp(m_info.held_lines, 0, std::max(0, m_info.source_length));
    if (held == 0 && !in) {
        m_info.held_lines = 0;
        return 0;
    }
    // Room for the last band plus the held lines, for example 50 + 8 = 58, or 8 + 10 = 18 when no
    // band comes with the call.
    const int32_t allocated = in ? band_lines(in->get_length()) + held : held + 10;
    const IPImageDesc source = DescribeImage(in);
    CImg* dest = new_destination(allocated, m_spp * m_bps);
    if (!dest) return isis::kOutOfMemory;
    IPImageDesc destDesc = DescribeImage(dest);
    if (int32_t r = call(&destDesc, &source, ip::kMoireEndOfPage); r != 0) {
        LogTrace("m_ip->ReduceMoire error %d", static_cast<int>(r));
        dest->Release();
        return isis::kBadArgument;
    }
    const int32_t lines = ClampLines(destDesc.length, allocated);
    if (lines > 0) {
        KeepFirstLines(dest, lines);
        *out = dest;
    } else {
        dest->Release();
    }
    // A second call then passes its input straight through.
    m_info.held_lines = 0;
    return 0;
}

}  // namespace orv
