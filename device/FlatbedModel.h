// The flatbed unit's own model: the generic model on the USB transport. Its
// overrides (resolution rounding, line reduction, binarising, the rear-side
// spool, flash access, the button cache) come with the scan reading machinery.
#pragma once

#include "GenericScanner.h"

namespace kestrel {

class CFlatbedModel : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;
};

}  // namespace kestrel
