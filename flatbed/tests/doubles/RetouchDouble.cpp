// A Retouch.dll with the two entries the flatbed control binds; neither does
// anything yet (the image processing library comes later).
#include <windows.h>

#include "orv/OrvRetouch.h"

extern "C" {

HRESULT WINAPI CreateRetouch(orv::IOrvRetouch** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    return E_NOTIMPL;
}

int WINAPI OutprocessExecute(orv::IOrvEnumImage**, orv::IOrvEnumImage** result, orv::IOrvAlmanac*,
                             orv::IOrvInformationStore*) {
    if (result) *result = nullptr;
    return E_NOTIMPL;
}

}  // extern "C"
