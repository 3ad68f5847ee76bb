/*
 * Holds back a page's bands when they are to come out in reverse order, and otherwise passes them
 * straight on. Init decides which; execute then collects the bands, and execute_end gives out one
 * per call, so it has to be repeated until it hands out null.
 */
#include "StockImage.h"

#include <new>

#include "PageTurns.h"
#include "PfsConfig.h"
#include "orv/IsisErrors.h"

namespace orv {

int32_t BandTurnOf(IOrvAlmanac* info) {
    return pixels::BandTurn(info->get_value(ALMANAC_APP, AV_ORIENTATION), IsEnableUpsideDown());
}

bool BandsReversed(IOrvAlmanac* info) { return BandTurnOf(info) == kOrientation180; }

int CStockImage::Init(IOrvAlmanac* info) {
    m_stock = BandsReversed(info);
    return 0;
}

int CStockImage::UnInit() {
    release_held();
    return 0;
}

void CStockImage::release_held() {
    for (IOrvImage* image : m_images) image->Release();
    m_images.clear();
}

// Takes the band over; false (the band left with the caller) without memory.
bool CStockImage::hold(IOrvImage*& in) {
    try {
        // Bands 1, 2, 3 are kept as 3, 2, 1, and the front goes out first.
        m_images.push_front(in);
    } catch (const std::bad_alloc&) {
        return false;
    }
    in = nullptr;
    return true;
}

int CStockImage::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    if (in && m_stock) {
        *out = nullptr;
        return hold(in) ? 0 : isis::kOutOfMemory;
    }
    *out = in;
    return 0;
}

int CStockImage::execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    if (!m_stock) {
        *out = in;
        return 0;
    }
    *out = nullptr;
    // A band flushed at the page's end is the latest one, so it is held first and goes out in this
    // same call.
    if (in && !hold(in)) return isis::kOutOfMemory;
    if (!m_images.empty()) {
        *out = m_images.front();
        m_images.pop_front();
    }
    return 0;
}

}  // namespace orv
