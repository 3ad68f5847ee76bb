// Cutting the window's area out of the scanned area: each band (or page)
// is handed out as a view trimmed to the window's columns and to the lines
// of the window it holds; bands above or below the window are dropped.
// A page read turned by 180 degrees holds the window at the mirrored place:
// as many columns from its left as the scanned area reaches right of the
// window, as many lines from its top as the area reaches below it.
#pragma once

#include <cstdint>
#include <memory>

#include "OrvIPModule.h"

namespace orv {

class CCutOut final : public COrvIPModule {
public:
    // At the scanner side's resolutions.
    struct State {
        int32_t width = 0;      // W: pixels of the window
        int32_t remaining = 0;  // N: lines still to hand out
        int32_t left = 0;       // X: pixels left of the window
        int32_t skip = 0;       // Y: lines still to skip
    };

    // `turned` non-zero: the step receives whole pages turned by 180 degrees.
    explicit CCutOut(int32_t turned = 0) : COrvIPModule("CCutOut"), m_turned(turned != 0) {}

    int32_t get_kind() override { return kKindCutOut; }
    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const State* state() const { return m_state.get(); }
    bool turned() const { return m_turned; }

private:
    std::unique_ptr<State> m_state;
    bool m_turned;
    bool m_mirrored = false;  // the state's offsets measured on the turned page
};

}  // namespace orv
