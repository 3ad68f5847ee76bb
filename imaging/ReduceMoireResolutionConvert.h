// The moire-reducing resolution converters of orvip.dll's ReduceMoire: the
// whole page at once, or band by band with the lines the library holds handed
// out at the end of the page.
#pragma once

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "Img.h"
#include "OrvIPModule.h"

namespace orv {

class CReduceMoireResolutionConvert : public COrvIPModule {
public:
    CReduceMoireResolutionConvert() : COrvIPModule("CReduceMoireResolutionConvert") {}

    int32_t get_kind() override { return kKindResolution; }
    // -4500 without memory, -4514 when orvip.dll cannot be loaded, -4433
    // when the library's set-up fails.
    int Init(IOrvAlmanac* info) override;
    // Releases what the set-up left to release.
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const ReduceMoireInfo& info() const { return m_info; }

protected:
    explicit CReduceMoireResolutionConvert(const char* className) : COrvIPModule(className) {}
    // ReduceMoire, or -1 when the entry is missing.
    int32_t call(IPImageDesc* dest, const IPImageDesc* source, int32_t command);
    // A destination of the window's width and resolutions.
    CImg* new_destination(int32_t length, int32_t bpp) const;

    StepLibrary<COrvIPDll> m_ip;
    ReduceMoireInfo m_info{};
};

class CReduceMoireResolutionConvertBlock final : public CReduceMoireResolutionConvert {
public:
    CReduceMoireResolutionConvertBlock() : CReduceMoireResolutionConvert("CReduceMoireResolutionConvertBlock") {}

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
    int execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    // Destination lines for a band of `lines` source lines.
    int32_t band_lines(int32_t lines) const;

    bool m_firstBand = false;
    int32_t m_spp = 1;
    int32_t m_bps = 8;
};

}  // namespace orv
