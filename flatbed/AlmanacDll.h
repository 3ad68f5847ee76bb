// The holder of Almanac.dll (scan information and information store), loaded
// from Glassbed's own folder.
#pragma once

#include "OrvDll.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"

namespace glassbed {

class CAlmanacDll : public orv::COrvDll {
public:
    // CreateAlmanac and CreateInformationStore required; CreateAlmanacEx when present.
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;

    orv::CreateAlmanacFn CreateAlmanac = nullptr;
    orv::CreateInformationStoreFn CreateInformationStore = nullptr;
    void* CreateAlmanacEx = nullptr;  // bound when present; the flatbed control does not call it
};

}  // namespace glassbed
