/*
 * Collects the bands of a window into one turned page. Init makes the page and resets the count of
 * placed lines; execute places a band, releases it and gives no output; execute_end places a last
 * band if there is one and hands the page out. Init must run again before the next page, since
 * bands that arrive while there is no page are dropped without an error.
 */
#include "OrvRotateBlock.h"

#include "ImageFactory.h"
#include "InfoLog.h"
#include "PageTurns.h"
#include "StockImage.h"
#include "orv/IsisErrors.h"

namespace orv {

void COrvRotateBlock::forget_page() {
    if (m_page) m_page->Release();
    m_page = nullptr;
    m_placed = 0;
}

int COrvRotateBlock::Init(IOrvAlmanac* info) {
    m_info = info;
    m_mode = info ? BandTurnOf(info) : 0;
    forget_page();
    if (!turning()) return 0;
    ImageInfo page;
    // Width and length are exchanged for the quarter turn: a window of 1000 x 2000 gets a page of
    // 2000 x 1000.
    page.width = info->get_length(ALMANAC_APP, FALSE);
    page.length = info->get_width(ALMANAC_APP, FALSE);
    page.sync = page.width * info->get_spp(ALMANAC_APP);
    page.xres = info->get_xres(ALMANAC_APP);
    page.yres = info->get_yres(ALMANAC_APP);
    page.bpp = info->get_bpp(ALMANAC_APP);
    m_page = create_image(page);
    return m_page ? 0 : isis::kOutOfMemory;
}

bool COrvRotateBlock::place(IOrvImage* band) {
    if (!m_page) return true;
    const int32_t bpp = band->get_bpp();
    // A binary window's bands are still gray here (the binariser follows):
    // the page takes the depth the bands come in.
    if (bpp != m_page->get_bpp()) {
        // The new page starts without the lines placed so far, so a change of depth loses nothing
        // only at the first band.
        ImageInfo info{nullptr, m_page->get_width(), m_page->get_length(), 0, m_page->get_xres(),
                       m_page->get_yres(), bpp, 0};
        CImg* page = create_image(info);
        if (!page) return false;
        m_page->Release();
        m_page = page;
    }
    pixels::TurnQuarterInto({band->get_data(), band->get_width(), band->get_length(), band->get_sync()},
                            m_page->raster(), m_placed, bpp, m_mode == kOrientation90);
    // The next band continues after these lines: after two bands of 64 lines the third starts at
    // 128.
    m_placed += band->get_length();
    return true;
}

int COrvRotateBlock::take(IOrvImage*& band) {
    if (!band) return 0;
    const int result = place(band) ? 0 : isis::kOutOfMemory;
    // The band is released on failure too, and the null tells the pipeline that it is gone.
    band->Release();
    band = nullptr;
    return result;
}

int COrvRotateBlock::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    LogTrace("COrvRotateBlock::execute() start");
    if (!turning()) {
        *out = in;
        LogTrace("COrvRotateBlock::execute() end");
        return 0;
    }
    *out = nullptr;
    const int result = take(in);
    LogTrace("COrvRotateBlock::execute() end");
    return result;
}

int COrvRotateBlock::execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    LogTrace("COrvRotateBlock::execute_end() start");
    if (!turning()) {
        *out = in;
        LogTrace("COrvRotateBlock::execute_end() end");
        return 0;
    }
    // Lines the steps before flush at the end of the page belong to it too.
    const int result = take(in);
    *out = m_page;
    // The reference moves to the caller, so forget_page must not find it here.
    m_page = nullptr;
    m_placed = 0;
    LogTrace("COrvRotateBlock::execute_end() end");
    return result;
}

}  // namespace orv
