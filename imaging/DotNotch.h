// Notch erase, then dot erase, on 1-bit pages; a failing filter leaves the
// page as it was before it.
#pragma once

#include "BinaryImageFilter.h"
#include "Dot.h"

namespace orv {

class CDotNotch final : public COrvIPModule {
public:
    CDotNotch() : COrvIPModule("CDotNotch") {}
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    CDot m_dot;
    CNotch m_notch;
};

}  // namespace orv
