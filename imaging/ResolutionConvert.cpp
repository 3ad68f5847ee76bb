/*
 * Converts pages of 8 bits per sample between resolutions with a COrvResCon whose geometry is
 * fixed at Init. Both classes share source_geometry, set_up and convert, and differ in the
 * destination: the window's, or a resolution given to the constructor. convert sizes the output
 * from the page at hand, picks enlarging or reducing, and cuts the image to the lines written.
 */
#include "ResolutionConvert.h"

#include <new>

#include "ImageFactory.h"
#include "IpStepSupport.h"
#include "orv/IsisErrors.h"

namespace orv {

COrvResCon::Geometry CResolutionConvert::source_geometry(IOrvAlmanac* info) const {
    COrvResCon::Geometry g;
    const int32_t xres = info->get_xres(ALMANAC_SCANNER);
    const int32_t unit = info->get_unit();
    g.sourceWidth = Scaled(xres, info->get_width(ALMANAC_APP, 1), unit);
    g.sourceLength = Scaled(xres, info->get_length(ALMANAC_APP, 1), unit);
    return g;
}

int CResolutionConvert::set_up(const COrvResCon::Geometry& geometry) {
    COrvResCon* con = new (std::nothrow) COrvResCon;
    if (!con) return isis::kOutOfMemory;
    // The old converter goes after the new one exists, so running out of memory leaves it in
    // place.
    delete m_con;
    m_con = con;
    return m_con->set_up(geometry) ? 0 : isis::kBadArgument;
}

int CResolutionConvert::Init(IOrvAlmanac* info) {
    m_info = info;
    if (!info) return isis::kBadArgument;
    COrvResCon::Geometry g = source_geometry(info);
    g.destWidth = info->get_width(ALMANAC_APP, 0);
    g.destLength = info->get_length(ALMANAC_APP, 0);
    g.destXres = info->get_xres(ALMANAC_APP);
    g.destYres = info->get_yres(ALMANAC_APP);
    return set_up(g);
}

int CResolutionConvert::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) { return convert(in, out); }

int CResolutionConvert::convert(IOrvImage*& in, IOrvImage** out) {
    *out = in;
    // Only 8 and 24 bits reach a converter; anything else passes untouched.
    if (!in || !m_con || in->get_bps() != 8) return 0;
    const COrvResCon::Geometry& g = m_con->geometry();
    // Samples per pixel of the page itself: the set-up's are the scanner's,
    // which a gray copy of a colour page does not have.
    const int32_t spp = in->get_spp();
    ImageInfo info;
    info.width = g.destWidth;
    // 5 spare lines over the estimate: a band of 128 lines at 6600 to 3300 gets 64 + 5 = 69, and
    // KeepFirstLines cuts that to what was written.
    info.length = Scaled(in->get_length(), g.destLength, g.sourceLength) + 5;
    info.xres = g.destXres;
    info.yres = g.destYres;
    info.bpp = 8 * spp;
    CImg* dest = create_image(info);
    if (!dest) return isis::kOutOfMemory;
    if (g.destXres == in->get_xres()) {
        dest->Release();
        return 0;
    }
    const pixels::Raster src{in->get_data(), in->get_width(), in->get_length(), in->get_sync()};
    const int32_t written =
        g.destXres > in->get_xres() ? m_con->enlarge(src, spp, dest->raster()) : m_con->reduce(src, spp, dest->raster());
    // No line came out of this band: null with code 0 means there is nothing to pass on, not a
    // failure.
    if (written == 0) {
        dest->Release();
        *out = nullptr;
        return 0;
    }
    KeepFirstLines(dest, written);
    *out = dest;
    return 0;
}

int CResolutionConvertIndirect::Init(IOrvAlmanac* info) {
    m_info = info;
    if (!info) return isis::kBadArgument;
    COrvResCon::Geometry g = source_geometry(info);
    const int32_t unit = info->get_unit();
    // For a window 10200 units wide, a unit of 1200 and a target of 100, this is 850 pixels.
    g.destWidth = Scaled(info->get_width(ALMANAC_APP, 1), m_targetXres, unit);
    g.destLength = Scaled(info->get_length(ALMANAC_APP, 1), m_targetYres, unit);
    g.destXres = m_targetXres;
    g.destYres = m_targetYres;
    return set_up(g);
}

int CResolutionConvertIndirect::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    // Both resolutions must reach the target: with a target of 100 x 100, a page of 200 x 75
    // passes unchanged.
    if (!in || in->get_xres() < m_targetXres || in->get_yres() < m_targetYres) return 0;
    return convert(in, out);
}

}  // namespace orv
