/*
 * Finds Almanac.dll in Glassbed's folder and binds its exports; the first required one that is
 * missing ends resolve() with the last Windows error as an HRESULT.
 */
#include "AlmanacDll.h"

#include "GlassbedFolder.h"

namespace glassbed {

const char* CAlmanacDll::dll_path(char* buffer) { return GlassbedPathInto(buffer, "Almanac.dll"); }

int32_t CAlmanacDll::resolve() {
    if (!bind(CreateAlmanac, "CreateAlmanac") || !bind(CreateInformationStore, "CreateInformationStore"))
        return orv::LastErrorAsHresult();
    bind(CreateAlmanacEx, "CreateAlmanacEx");
    return 0;
}

}  // namespace glassbed
