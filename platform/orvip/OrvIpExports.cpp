// orvip.dll: the 30 entries, standard call, exported by their plain names
// (orvip.def). Each hands its arguments to the portable entry of the same name.
#include <cstdint>

#include "IpEntries.h"
#include "orv/OrvIpApi.h"

using namespace orv;
namespace core = orv::ipcore;

extern "C" {

// The core:: prefix matters: without it the name would find this exported function itself, not the
// portable entry. On 32-bit x86 a __stdcall callee clears its own arguments off the stack, so
// changing the parameter list breaks callers already built. Pointers are passed on untested, and
// the core's result comes back unchanged.
int32_t __stdcall BinalizeRectEx(IPImageDesc* dest, const IPImageDesc* source, BinalizeParams* params) {
    return core::BinalizeRectEx(dest, source, params);
}
int32_t __stdcall CreateBinalizeHandle(BinalizeParams* params) { return core::CreateBinalizeHandle(params); }
int32_t __stdcall ReleaseBinalizeHandle(BinalizeParams* params) { return core::ReleaseBinalizeHandle(params); }
int32_t __stdcall GetGammaData(GammaParams* params) { return core::GetGammaData(params); }
// Source comes first here and dest second, the reverse of BinalizeRectEx. The const on source
// makes a swap inside this wrapper a compile error, but a caller holding two non-const descriptors
// gets no such help.
int32_t __stdcall GammaFuncEx(const IPImageDesc* source, IPImageDesc* dest, const GammaParams* params) {
    return core::GammaFuncEx(source, dest, params);
}
// The wrapper keeps nothing between calls, so whatever has to last from here to EdgeFuncContEx and
// EdgeFuncFinishEx travels through the arguments or stays in the core.
int32_t __stdcall EdgeFuncStartEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    return core::EdgeFuncStartEx(dest, source, params);
}
int32_t __stdcall EdgeFuncContEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    return core::EdgeFuncContEx(dest, source, params);
}
int32_t __stdcall EdgeFuncFinishEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    return core::EdgeFuncFinishEx(dest, source, params);
}
int32_t __stdcall EdgeFuncEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    return core::EdgeFuncEx(dest, source, params);
}
int32_t __stdcall CreateEdgeFuncHandle(EdgeParams* params) { return core::CreateEdgeFuncHandle(params); }
int32_t __stdcall ReleaseEdgeFuncHandle(EdgeParams* params) { return core::ReleaseEdgeFuncHandle(params); }
int32_t __stdcall MaskFilterH(IPImageDesc* dest, const IPImageDesc* source) { return core::MaskFilterH(dest, source); }
int32_t __stdcall MaskFilterV(IPImageDesc* dest, const IPImageDesc* source) { return core::MaskFilterV(dest, source); }
int32_t __stdcall ResolutionConvertH(IPImageDesc* dest, const IPImageDesc* source) {
    return core::ResolutionConvertH(dest, source);
}
int32_t __stdcall ResolutionConvertV(IPImageDesc* dest, const IPImageDesc* source) {
    return core::ResolutionConvertV(dest, source);
}
// Here info is not const, so the core may write to it; EraseBackPage takes its params read-only.
int32_t __stdcall ReduceMoire(IPImageDesc* dest, const IPImageDesc* source, ReduceMoireInfo* info) {
    return core::ReduceMoire(dest, source, info);
}
int32_t __stdcall EraseBackPage(IPImageDesc* dest, const IPImageDesc* source, const EraseBackPageParams* params) {
    return core::EraseBackPage(dest, source, params);
}
// With a const image and no parameter block, the answer has no way out but the return value.
int32_t __stdcall IsColorImage(const IPImageDesc* image) { return core::IsColorImage(image); }
int32_t __stdcall BrightnessToSlicelevel(int32_t level) { return core::BrightnessToSlicelevel(level); }
int32_t __stdcall DetectOutline(const IPImageDesc* image, OutlineParams* params) {
    return core::DetectOutline(image, params);
}
// There is one non-const descriptor and no dest, so the core can change the image in place.
int32_t __stdcall ImageMask(IPImageDesc* image, OutlineParams* params) { return core::ImageMask(image, params); }
int32_t __stdcall ReleaseOutline(OutlineParams* params) { return core::ReleaseOutline(params); }
int32_t __stdcall DetectWidth(const IPImageDesc* image, DetectWidthParams* params) {
    return core::DetectWidth(image, params);
}
// Here page is not const, unlike the image of DetectWidth, DetectColorMode and DetectResolution,
// so callers cannot count on it staying unchanged.
int32_t __stdcall DetectSlantAndSizeEx(IPImageDesc* page, LampParams* params) {
    return core::DetectSlantAndSizeEx(page, params);
}
// Source before dest, as in GammaFuncEx; the other entries with two images take dest first.
int32_t __stdcall RotateImage(const IPImageDesc* source, IPImageDesc* dest, const RotateImageParams* params) {
    return core::RotateImage(source, dest, params);
}
int32_t __stdcall ColorSaturation(IPImageDesc* image, const SmoothingParams* params) {
    return core::ColorSaturation(image, params);
}
int32_t __stdcall BinFilter(IPImageDesc* dest, const IPImageDesc* source, const BinFilterParams* params) {
    return core::BinFilter(dest, source, params);
}
int32_t __stdcall DetectColorMode(const IPImageDesc* image, DetectColorModeParams* params) {
    return core::DetectColorMode(image, params);
}
int32_t __stdcall DetectResolution(const IPImageDesc* image, DetectResolutionParams* params) {
    return core::DetectResolution(image, params);
}
int32_t __stdcall EraseDot(IPImageDesc* dest, const IPImageDesc* source, const EraseDotParams* params) {
    return core::EraseDot(dest, source, params);
}

}  // extern "C"
