// Band mode's rotation: when the bands need a quarter turn (BandTurnOf: the
// window's setting 1 or 3, and the half turn of a page read upside down)
// they are placed, turned, into one page made for the whole window, handed
// out at the end of the page; otherwise bands pass on.
#pragma once

#include <cstdint>

#include "Img.h"
#include "OrvIPModule.h"

namespace orv {

class COrvRotateBlock final : public COrvIPModule {
public:
    COrvRotateBlock() : COrvIPModule("COrvRotateBlock") {}
    ~COrvRotateBlock() override { forget_page(); }

    // Makes the turned page for a quarter turn: -4500 without memory.
    int Init(IOrvAlmanac* info) override;
    int UnInit() override {
        forget_page();
        return 0;
    }
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
    int execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    bool turning() const { return m_mode == kOrientation90 || m_mode == kOrientation270; }
    // Lines that fall outside the page are dropped. False without memory.
    bool place(IOrvImage* band);
    void forget_page();
    // Places the band and releases it: 0 or -4500.
    int take(IOrvImage*& band);

    IOrvAlmanac* m_info = nullptr;
    CImg* m_page = nullptr;
    int32_t m_placed = 0;
    int32_t m_mode = 0;  // the bands' turn
};

}  // namespace orv
