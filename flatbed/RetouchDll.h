// The holder of Retouch.dll (the image processing library), loaded from
// Glassbed's own folder.
#pragma once

#include "OrvDll.h"
#include "orv/OrvRetouch.h"

namespace glassbed {

class COrvRetouchDll : public orv::COrvDll {
public:
    int32_t resolve() override;  // CreateRetouch, then OutprocessExecute; both required
    const char* dll_path(char* buffer) override;

    orv::CreateRetouchFn CreateRetouch = nullptr;
    orv::OutprocessExecuteFn OutprocessExecute = nullptr;
};

}  // namespace glassbed
