// Turns a colour page into an 8-bit gray page in its own buffer and hands on
// an 8-bit view (COrvImage2) that holds the colour image.
#pragma once

#include "OrvIPModule.h"

namespace orv {

class CColorToGray final : public COrvIPModule {
public:
    CColorToGray() : COrvIPModule("CColorToGray") {}

    int Init(IOrvAlmanac*) override { return 0; }
    // -4500 when the view cannot be made (the page is then still colour).
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
};

}  // namespace orv
