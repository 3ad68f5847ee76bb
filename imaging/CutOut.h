// Cutting the window's area out of the scanned area: each band (or page)
// is handed out as a view trimmed to the window's columns and to the lines
// of the window it holds; bands above or below the window are dropped.
// The window lies at its plain offset from the scanned area's left and top:
// the flatbed reads the unit's turned lines back upright.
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

    CCutOut() : COrvIPModule("CCutOut") {}

    int32_t get_kind() override { return kKindCutOut; }
    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const State* state() const { return m_state.get(); }

private:
    std::unique_ptr<State> m_state;
};

}  // namespace orv
