// The kit's standard tags that the driver keeps with stock behaviour: the
// window's size, resolution and position, the window selector and the window
// counts. The flatbed side reads them from the kit's tag store through the
// core when a batch starts; the full set of the driver's tag classes takes
// their place later.
#pragma once

#include "SDKDriverBaseC.h"
#include "StockTags.h"

namespace orv::pxn {

class CStockTagSet {
public:
    explicit CStockTagSet(kit::SDKDriverBaseC* driver);

private:
    kit::SDKStdTagLongC m_width, m_length;
    kit::SDKStdTagRatC m_xres, m_yres;
    kit::SDKStdTagLongC m_left, m_top;
    kit::SDKStdTagLongC m_window, m_windowCountBack, m_windowCountFront;
};

}  // namespace orv::pxn
