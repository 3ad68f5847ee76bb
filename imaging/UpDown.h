// Band mode's upside-down turn: each band of 8 or 24 bits is turned by 180
// degrees in place; the bands' order is reversed further down the list.
#pragma once

#include "OrvIPModule.h"

namespace orv {

class CUpDown final : public COrvIPModule {
public:
    CUpDown() : COrvIPModule("CUpDown") {}

    int Init(IOrvAlmanac*) override { return 0; }
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
};

}  // namespace orv
