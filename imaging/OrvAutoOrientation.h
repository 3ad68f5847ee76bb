// The orientation step: asks morrel20.dll for the text direction of the
// orientation detection image (store key 2) and leaves it at store key 3 for
// the rotation step. The page passes unchanged; no problem fails it.
#pragma once

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class COrvAutoOrientation final : public COrvIPModule {
public:
    COrvAutoOrientation() : COrvIPModule("COrvAutoOrientation") {}

    int32_t get_kind() override { return kKindAutoOrientation; }
    // Loads morrel20.dll: -4500 without memory, the load error otherwise.
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    StepLibrary<CMorrelDll> m_dll;
    IOrvAlmanac* m_info = nullptr;
};

}  // namespace orv
