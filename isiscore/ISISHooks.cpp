// CISIS: the dialog hooks and the tag hooks of the driver module. Their
// dialog work and choice lists come with the dialog handlers and the tag
// objects; until then they change nothing and report that no tag object
// exists.
#include "ISIS.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv::core {

LONG STDMETHODCALLTYPE CISIS::AreaDialog_start(HWND dialog) {
    LogTrace("CISIS::AreaDialog_start(0x%x) start", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(dialog)));
    LogTrace("CISIS::AreaDialog_start() end");
    return 0;
}

LONG STDMETHODCALLTYPE CISIS::AreaDialog_ok(HWND dialog) {
    LogTrace("CISIS::AreaDialog_ok(0x%x) start", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(dialog)));
    LogTrace("CISIS::AreaDialog_ok() end");
    return 0;
}

LONG STDMETHODCALLTYPE CISIS::AreaDialog_cancel(HWND dialog) {
    LogTrace("CISIS::AreaDialog_cancel(0x%x) start", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(dialog)));
    LogTrace("CISIS::AreaDialog_cancel() end");
    return 0;
}

LONG STDMETHODCALLTYPE CISIS::AreaDialog_help(HWND) { return 0; }
LONG STDMETHODCALLTYPE CISIS::AboutDialog(HWND) { return 0; }
LONG STDMETHODCALLTYPE CISIS::AboutDialog_end(HWND, BOOL) { return 0; }
LONG STDMETHODCALLTYPE CISIS::OrvInfoShowDialog(HWND) { return 0; }

LONG STDMETHODCALLTYPE CISIS::ConfigureDialog_start(HWND) {
    LogTrace("ConfigureDialog_start() start");
    LogTrace("ConfigureDialog_start() end");
    return 0;
}

int STDMETHODCALLTYPE CISIS::GetPageSizeEnum(IEnumPageSize** out) {
    if (out) *out = nullptr;
    return isis::kOutOfMemory;
}

LONG STDMETHODCALLTYPE CISIS::AdjustFeederValue(LONG value) { return value; }

int STDMETHODCALLTYPE CISIS::Unsupported5(void*) { return isis::kNotSupported; }
int STDMETHODCALLTYPE CISIS::Unsupported11(void*) { return isis::kNotSupported; }

int STDMETHODCALLTYPE CISIS::GetDocumentPlaceList(IEnumLong** out) {
    if (out) *out = nullptr;
    return isis::kOutOfMemory;
}

int STDMETHODCALLTYPE CISIS::GetPageSizeList(IEnumPageSize** out) {
    if (out) *out = nullptr;
    return isis::kOutOfMemory;
}

int STDMETHODCALLTYPE CISIS::GetScanAheadList(IEnumLong** out) {
    if (out) *out = nullptr;
    return isis::kOutOfMemory;
}

int STDMETHODCALLTYPE CISIS::GetXResolutionEnum(IEnumLong** out) {
    if (out) *out = nullptr;
    return isis::kOutOfMemory;
}

}  // namespace orv::core
