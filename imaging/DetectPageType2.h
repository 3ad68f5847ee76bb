// Page-type detection of a colour page: orvip.dll's DetectColorMode judges
// colour, gray or black-and-white; the answer goes to the page's information
// store (key 4: colour, key 7: gray) for the page-type process.
#pragma once

#include <cstdint>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CDetectPageType2 final : public COrvIPModule {
public:
    // pageType: scan-information value 5 (1 colour or black-and-white, 2
    // colour or gray, 3 any of the three; other values ask for nothing).
    explicit CDetectPageType2(int32_t pageType);

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const ColorJudgeParams& colour_judge() const { return m_colour; }
    const GrayJudgeParams& gray_judge() const { return m_gray; }
    const DetectColorModeParams& params() const { return m_params; }
    int32_t page_type() const { return m_pageType; }

private:
    StepLibrary<COrvIPDll> m_ip;
    ColorJudgeParams m_colour{};
    GrayJudgeParams m_gray{};
    DetectColorModeParams m_params{};
    IOrvAlmanac* m_info = nullptr;
    int32_t m_pageType;
};

}  // namespace orv
