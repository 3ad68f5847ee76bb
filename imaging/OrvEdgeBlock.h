// Edge emphasis in band mode. The library may hold lines of a band back
// until it has seen the lines below them: the first band goes out with the
// lines the library gave, every later band as it comes back, and the end of
// the page hands out a new image of the held lines (and of the last band
// when there is one).
#pragma once

#include "OrvEdge.h"

namespace orv {

class COrvEdgeBlock final : public CEdgeStepBase {
public:
    COrvEdgeBlock() : CEdgeStepBase("COrvEdgeBlock", "m_ip->load() error 0x%x in COrvEdgeBlock::Init()") {}

    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
    int execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    int32_t held_lines() const { return m_held.length; }

private:
    int first_band(IOrvImage*& in, IOrvImage** out);
    // The image the finish call fills, cut to the lines the library says it gave.
    IOrvImage* finish(IPImageDesc destShape, const IPImageDesc& source);

    // The first band's descriptor without its pixels; its length is the
    // number of lines the library holds.
    IPImageDesc m_held{};
};

}  // namespace orv
