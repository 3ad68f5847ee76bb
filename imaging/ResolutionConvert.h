// The index-table resolution converters: from the scanner's resolution to the
// window's (CResolutionConvert), or to a fixed resolution for the small
// detection images (CResolutionConvertIndirect). Pages in bands are converted
// as one continuous page.
#pragma once

#include "OrvIPModule.h"
#include "OrvResCon.h"

namespace orv {

class CResolutionConvert : public COrvIPModule {
public:
    CResolutionConvert() : COrvIPModule("CResolutionConvert") {}
    ~CResolutionConvert() override { delete m_con; }

    int32_t get_kind() override { return kKindResolution; }
    // -4500 without memory, -4433 for a size that gives no table.
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const COrvResCon* converter() const { return m_con; }

protected:
    CResolutionConvert(const char* className) : COrvIPModule(className) {}
    int set_up(const COrvResCon::Geometry& geometry);
    // The source side of the set-up, from the scanner's resolution and the
    // window's size in 1/1200 inch.
    COrvResCon::Geometry source_geometry(IOrvAlmanac* info) const;
    int convert(IOrvImage*& in, IOrvImage** out);

    COrvResCon* m_con = nullptr;
    IOrvAlmanac* m_info = nullptr;
};

class CResolutionConvertIndirect final : public CResolutionConvert {
public:
    CResolutionConvertIndirect(int32_t xres, int32_t yres)
        : CResolutionConvert("CResolutionConvertIndirect"), m_targetXres(xres), m_targetYres(yres) {}

    int Init(IOrvAlmanac* info) override;
    // Pages below the target resolution pass unchanged.
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    int32_t m_targetXres;
    int32_t m_targetYres;
};

}  // namespace orv
