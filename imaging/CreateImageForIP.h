// The 1-bit detection image that orientation (store key 2) and barcode
// detection (key 5) read: a gray copy of the page at no more than 300 dpi,
// gamma-corrected, binarised and deskewed by a small list of steps of its
// own, which see the scan information through a wrapper answering a 1-bit
// output. The page itself passes unchanged.
#pragma once

#include <cstdint>
#include <memory>

#include "OrvIPModule.h"
#include "StepList.h"

namespace orv {

class CAlmanacWrapper;
class CImg;

class CCreateImageForIPBase {
public:
    virtual ~CCreateImageForIPBase() = default;
    virtual int Init(IOrvAlmanac* info) = 0;
    virtual int UnInit() = 0;
    virtual int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) = 0;
};

class CCreateImageForIP_old final : public CCreateImageForIPBase {
public:
    CCreateImageForIP_old() = default;
    ~CCreateImageForIP_old() override;

    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const CStepList& steps() const { return m_steps; }
    bool for_orientation() const { return m_orientation; }
    bool for_barcode() const { return m_barcode; }

private:
    int build_list();
    // The gray image the list starts from; null without memory.
    CImg* gray_copy(CImg& page);

    CStepList m_steps;
    IOrvAlmanac* m_info = nullptr;
    CAlmanacWrapper* m_wrapper = nullptr;
    bool m_orientation = false;
    bool m_barcode = false;
};

// Colour page P to 8-bit gray (its green samples) with the back page's show
// -through erased first, 100 lines at a time through orvip.dll; null when an
// image cannot be made.
CImg* ErasedGrayCopy(CImg& page, int32_t level);

class CCreateImageForIP final : public COrvIPModule {
public:
    CCreateImageForIP() : COrvIPModule("CCreateImageForIP") {}

    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const CCreateImageForIP_old* builder() const { return m_builder.get(); }

private:
    std::unique_ptr<CCreateImageForIP_old> m_builder;
};

}  // namespace orv
