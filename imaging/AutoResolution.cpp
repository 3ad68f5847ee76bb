/*
 * Converts a page to the resolution that DetectResolution reports for it. CAutoResolution::execute
 * describes the page, runs the detection, and wraps the real scan information, the page and the
 * result in a CSI. A converter made for that one page reads its source and target sizes from the
 * CSI. Init must have stored the scan information first, or pages pass through unchanged.
 */
#include "AutoResolution.h"

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "IpStepSupport.h"
#include "ResolutionConvert.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kSourceName = "OrvIPModule";

}  // namespace

HRESULT STDMETHODCALLTYPE CSI::QueryInterface(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// With 1-bit output a detected 200 becomes 400, and every size derived from it doubles too.
int32_t CSI::detected() {
    return m_real->get_bps(ALMANAC_APP) == 1 ? 2 * m_params->detected : m_params->detected;
}

int32_t CSI::get_xres(int32_t side) { return side == ALMANAC_APP ? detected() : m_page->get_xres(); }

int32_t CSI::get_yres(int32_t side) { return side == ALMANAC_APP ? detected() : m_page->get_yres(); }

// The 64-bit product keeps large pages from overflowing before the division. With 2550 pixels at
// 300 and 200 detected, the window side gets 1700. A nonzero mud asks for units instead, the same
// on both sides: 10200 at 1200 units per inch.
int32_t CSI::extent(int32_t side, uint8_t mud, int32_t pixels, int32_t res) {
    if (res == 0) return 0;
    if (mud) return static_cast<int32_t>(int64_t{pixels} * m_real->get_unit() / res);
    if (side == ALMANAC_APP) return static_cast<int32_t>(int64_t{detected()} * pixels / res);
    return pixels;
}

int32_t CSI::get_width(int32_t side, uint8_t mud) {
    return extent(side, mud, m_page->get_width(), m_page->get_xres());
}

int32_t CSI::get_length(int32_t side, uint8_t mud) {
    return extent(side, mud, m_page->get_length(), m_page->get_yres());
}

int32_t CSI::get_bpp(int32_t side) { return side == ALMANAC_APP ? m_real->get_bpp(side) : m_page->get_bpp(); }

int CAutoResolution::Init(IOrvAlmanac* info) {
    m_info = info;
    if (int32_t hr = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, class_name()); hr != 0) return hr;
    return 0;
}

int CAutoResolution::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    *out = in;
    if (!in || !m_info) return 0;
    const IPImageDesc page = DescribeImage(in);
    DetectResolutionParams params{};
    params.size = ip::kDetectResolutionSize;
    params.value4 = 4;
    params.width = page.width;
    params.length = page.length;
    params.xres = page.xres;
    params.yres = page.yres;
    params.value32 = 45;
    params.value36 = -1;
    params.value40 = -1;
    if (!m_ip || !m_ip->DetectResolution) return 0;
    if (int32_t r = m_ip->DetectResolution(&page, &params); r != 0) {
        LogTrace("m_ip->DetectResolution error : %d", static_cast<int>(r));
        return 0;
    }
    // Declared before the converter, so it is destroyed after it.
    CSI si(m_info, in, &params);
    CResolutionConvert converter;
    if (int r = converter.Init(&si); r != 0) {
        LogError("%d:%s", __LINE__, kSourceName);
        return r;
    }
    const int r = converter.execute(in, out, store);
    if (r != 0) LogError("%d:%s", __LINE__, kSourceName);
    return r;
}

}  // namespace orv
