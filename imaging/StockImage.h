// The last step of the band list: when the page is to come out upside down,
// it holds every band until the end of the page and hands them out last band
// first, one per execute_last.
#pragma once

#include <deque>

#include "OrvIPModule.h"

namespace orv {

// The turn band mode gives the window's bands (pixels::BandTurn with the
// window's orientation and "EnableUpsideDown", read afresh).
int32_t BandTurnOf(IOrvAlmanac* info);
// Whether the bands of a page come out in reverse order: exactly when band
// mode turns them by 180 degrees (each band turned by CUpDown).
bool BandsReversed(IOrvAlmanac* info);

class CStockImage final : public COrvIPModule {
public:
    CStockImage() : COrvIPModule("CStockImage") {}
    ~CStockImage() override { release_held(); }

    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
    int execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    size_t held() const { return m_images.size(); }

private:
    void release_held();
    bool hold(IOrvImage*& in);

    std::deque<IOrvImage*> m_images;  // front: the band to hand out first
    bool m_stock = false;
};

}  // namespace orv
