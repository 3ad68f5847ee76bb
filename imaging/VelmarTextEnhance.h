// The text-enhancing binariser: orvip.dll's text mode, whose two levels come
// from the text-enhancement value (low word, high word) and whose handle
// lives from Init to UnInit.
#pragma once

#include "Binalize.h"

namespace orv {

class CVelmarTextEnhance final : public CBinalizeStep {
public:
    CVelmarTextEnhance() : CBinalizeStep("CVelmarTextEnhance", ip::kBinalizeText) {}
    // -4500 without memory, -4514 when orvip.dll cannot be loaded.
    int Init(IOrvAlmanac* info) override;
};

}  // namespace orv
