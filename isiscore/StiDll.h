// The holder of the still-image service's library; it binds the one entry
// the core uses.
#pragma once

#include "OrvDll.h"
#include "orv/StiApi.h"

namespace orv::core {

class CStiDll : public COrvDll {
public:
    const char* dll_path(char*) override { return "Sti.dll"; }
    // Binds StiCreateInstanceW; a missing entry gives the last Win32 error as an HRESULT.
    int32_t resolve() override;
    HRESULT StiCreateInstanceW(HINSTANCE instance, DWORD version, sti::IStillImageW** out, IUnknown* outer);

private:
    sti::StiCreateInstanceWFn m_create = nullptr;
};

}  // namespace orv::core
