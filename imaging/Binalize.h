// The fixed-threshold and dithering binarisers: a gray page into a new 1-bit
// page (1 = black) through orvip.dll's BinalizeRectEx, at the slice level
// that PFS.ini gives for the window's brightness.
#pragma once

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

// What the binarisers of orvip.dll share: the holder, the parameter block,
// the conversion and the release of the text-enhancement handle.
class CBinalizeStep : public COrvIPModule {
public:
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const BinalizeParams& params() const { return m_params; }

protected:
    CBinalizeStep(const char* className, int32_t mode);
    // Loads the holder, then mode and [PFS_Bin] "Slice<brightness>" (default
    // 128) into both levels. -4500, or the load's HRESULT.
    int init_with_slice(IOrvAlmanac* info);

    StepLibrary<COrvIPDll> m_ip;
    BinalizeParams m_params{};
};

class CBinalize final : public CBinalizeStep {
public:
    CBinalize() : CBinalizeStep("CBinalize", ip::kBinalizeFixed) {}
    int Init(IOrvAlmanac* info) override { return init_with_slice(info); }
};

class CDither final : public CBinalizeStep {
public:
    CDither() : CBinalizeStep("CDither", ip::kBinalizeDither) {}
    int Init(IOrvAlmanac* info) override { return init_with_slice(info); }
};

}  // namespace orv
