// Edge emphasis through orvip.dll's edge entries: the page form works on a
// whole page (EdgeFuncEx); the band form (COrvEdgeBlock, OrvEdgeBlock.h)
// runs a pass over the bands of a page. The level comes from the high word
// of value 2; interleaved colour pages add 0x200 to it.
#pragma once

#include <memory>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

// The high word of value 2 within 1..5 (1 for a value below 65536).
int32_t EdgeLevel(int32_t value2);

// What the page and band forms share: the library and the record.
class CEdgeStepBase : public COrvIPModule {
public:
    int32_t get_kind() override { return kKindEdge; }
    int Init(IOrvAlmanac* info) override;

    const EdgeParams& params() const { return m_params; }

protected:
    CEdgeStepBase(const char* className, const char* loadErrorFormat)
        : COrvIPModule(className), m_loadErrorFormat(loadErrorFormat) {}

    // The record for this image: the level, and for interleaved colour the
    // colour level with +12 = 5 and the library's colour set-up.
    void set_up_for(IOrvImage* image);
    void log_error(int32_t result) const;

    StepLibrary<COrvIPDll> m_ip;
    EdgeParams m_params{};
    int32_t m_level = 1;

private:
    const char* m_loadErrorFormat;
};

class COrvEdge final : public CEdgeStepBase {
public:
    COrvEdge() : CEdgeStepBase("COrvEdge", "m_ip->load() error 0x%x in COrvEdge::Init()") {}

    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
};

}  // namespace orv
