// Lamp-shadow removal (the cover-open scan's ambient light cancelling) on the
// first window of a page, with the back-side image the scan left in the
// information store (key 0): orvip.dll takes the room's light that image
// holds off the page (mode 5) and ends the removal (mode 4, without the
// page's pixels). The step does nothing when the library cannot be loaded.
#pragma once

#include <memory>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CRemoveLamp final : public COrvIPModule {
public:
    CRemoveLamp() : COrvIPModule("CRemoveLamp") {}

    int32_t get_kind() override { return kKindRemoveLamp; }
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    bool has_library() const { return m_ip != nullptr; }

private:
    StepLibrary<COrvIPDll> m_ip;
};

}  // namespace orv
