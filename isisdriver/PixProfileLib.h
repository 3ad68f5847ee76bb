// The holder of the maker's driver profile library orvpanel.dll, with the
// fallbacks the driver uses while it is missing.
#pragma once

#include "OrvDll.h"
#include "orv/OrvPanelApi.h"

namespace orv::pxn {

class CPixProfileLib : public COrvDll2 {
public:
    // A constant name, so that loading goes through the Shared Files search.
    const char* dll_path(char* buffer) override { return panel::kLibrary; }
    int32_t resolve() override;

    // Each call uses its own entry, so a partly bound library still serves the bound ones.
    const char* GetPixProfileName(char* buffer, int size);
    int GetPixProfileInt(const char* module, const char* key, int def);
    int GetPixProfileString(const char* module, const char* key, const char* def, char* buffer, int size);
    int WritePixProfileString(const char* module, const char* key, const char* value);

private:
    panel::GetPixProfileNameFn m_getName = nullptr;
    panel::GetPixProfileIntFn m_getInt = nullptr;
    panel::GetPixProfileStringFn m_getString = nullptr;
    panel::WritePixProfileStringFn m_writeString = nullptr;
};

}  // namespace orv::pxn
