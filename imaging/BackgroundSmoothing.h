// Background smoothing at the page edges: the paper's area comes from
// orvip.dll's DetectWidth, four background points are looked for on its
// edges, and ColorSaturation evens the background from them.
#pragma once

#include <memory>

#include "DeskewSteps.h"
#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CImg;

class CBackgroundSmoothing final : public COrvIPModule {
public:
    CBackgroundSmoothing() : COrvIPModule("CBackgroundSmoothing") {}

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const SmoothingParams& params() const { return m_params; }
    int32_t slice() const { return m_slice; }

private:
    void find_points(IOrvImage* page, const PaperArea& area, CImg& view);

    StepLibrary<COrvIPDll> m_ip;
    SmoothingParams m_params{};
    int32_t m_slice = 50;  // AutoSizeSlice
};

}  // namespace orv
