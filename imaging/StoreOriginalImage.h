// The head step of a multi-window page list: keeps the unprocessed page in an
// original image store at information store key 1, from where the further
// windows are made. The page goes on unchanged.
#pragma once

#include "OrvIPModule.h"

namespace orv {

class CStoreOriginalImage final : public COrvIPModule {
public:
    CStoreOriginalImage() : COrvIPModule("CStoreOriginalImage") {}

    int32_t get_kind() override { return kKindStoreOriginal; }
    int Init(IOrvAlmanac*) override { return 0; }
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
};

}  // namespace orv
