// orvbar.dll's seven entries. The two the pipeline calls forward to the
// portable core; the five it binds but never calls answer "not supported".
#include "DetectEntry.h"
#include "orv/OrvBarApi.h"

using namespace orv::bar;

extern "C" {

int32_t __stdcall OrvBarDetectBarcodeA(DetectParams* params, DetectResult* result) {
    return orvbar::DetectBarcodes(params, result);
}

int32_t __stdcall OrvBarReleaseInfoA(DetectResult* result) { return orvbar::ReleaseBarcodes(result); }

int32_t __stdcall OrvBarEnabled() { return kErrNotSupported; }

int32_t __stdcall OrvBarGetBarTypeCount() { return kErrNotSupported; }

int32_t __stdcall OrvBarGetBarType(int32_t, void*) { return kErrNotSupported; }

int32_t __stdcall OrvBarSetDialogA(void*, void*) { return kErrNotSupported; }

int32_t __stdcall OrvBarReleaseBarType(void*) { return kErrNotSupported; }

}  // extern "C"

// The entries keep the types the callers bind them with.
[[maybe_unused]] static const DetectBarcodeAFn kDetect = &OrvBarDetectBarcodeA;
[[maybe_unused]] static const ReleaseInfoAFn kRelease = &OrvBarReleaseInfoA;
[[maybe_unused]] static const EnabledFn kEnabled = &OrvBarEnabled;
[[maybe_unused]] static const GetBarTypeCountFn kTypeCount = &OrvBarGetBarTypeCount;
[[maybe_unused]] static const GetBarTypeFn kType = &OrvBarGetBarType;
[[maybe_unused]] static const SetDialogAFn kDialog = &OrvBarSetDialogA;
[[maybe_unused]] static const ReleaseBarTypeFn kReleaseType = &OrvBarReleaseBarType;
