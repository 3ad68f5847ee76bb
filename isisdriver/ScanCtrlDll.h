// The holder of the ISIS core library: magpie.dll from the folder named after
// this module's base name inside the maker's install folder.
#pragma once

#include "OrvDll.h"
#include "orv/IsisCore.h"

namespace orv::pxn {

class CScanCtrlDll : public COrvDll {
public:
    int32_t resolve() override;
    // Empty text when the install folder is not known: the core is then
    // never looked for by a relative name (the current folder would be searched).
    const char* dll_path(char* buffer) override;
    HRESULT create(IISISCore** out);
    // As COrvDll::load, but without an install folder it fails as a missing
    // file (HRESULT of ERROR_FILE_NOT_FOUND) and loads nothing.
    int32_t load();

private:
    CreateISISCoreFn m_create = nullptr;
};

// The core's full path for a module file: install folder, the module's base
// name (last path element without extension), "\magpie.dll". False when the
// install folder is unknown.
bool CorePathFor(const char* moduleFile, char* out, size_t size);

}  // namespace orv::pxn
