/*
 * Supplies the path of Retouch.dll and binds its two entry points, stopping at the first failure
 * so that its last error is reported.
 */
#include "RetouchDll.h"

#include "GlassbedFolder.h"

namespace glassbed {

const char* COrvRetouchDll::dll_path(char* buffer) { return GlassbedPathInto(buffer, "Retouch.dll"); }

int32_t COrvRetouchDll::resolve() {
    if (!bind(CreateRetouch, "CreateRetouch") || !bind(OutprocessExecute, "OutprocessExecute"))
        return orv::LastErrorAsHresult();
    return 0;
}

}  // namespace glassbed
