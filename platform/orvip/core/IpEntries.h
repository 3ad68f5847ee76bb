// The 30 entries of orvip.dll as portable functions; the DLL exports them
// under their own names with standard call. Every entry checks its
// descriptors and records first and answers the first fault's named code
// (orv/OrvIpApi.h). The pixel work behind them comes with the steps that use
// it; until then a sound call answers kErrNotSupported. DetectWidth and
// EraseDot succeed with non-zero and answer 0 for every failure, so their
// checks are offered on their own as well.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

int32_t BinalizeRectEx(IPImageDesc* dest, const IPImageDesc* source, BinalizeParams* params);
int32_t CreateBinalizeHandle(BinalizeParams* params);
int32_t ReleaseBinalizeHandle(BinalizeParams* params);
int32_t GetGammaData(GammaParams* params);
int32_t GammaFuncEx(const IPImageDesc* source, IPImageDesc* dest, const GammaParams* params);
int32_t EdgeFuncStartEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params);
int32_t EdgeFuncContEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params);
int32_t EdgeFuncFinishEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params);
int32_t EdgeFuncEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params);
int32_t CreateEdgeFuncHandle(EdgeParams* params);
int32_t ReleaseEdgeFuncHandle(EdgeParams* params);
int32_t MaskFilterH(IPImageDesc* dest, const IPImageDesc* source);
int32_t MaskFilterV(IPImageDesc* dest, const IPImageDesc* source);
int32_t ResolutionConvertH(IPImageDesc* dest, const IPImageDesc* source);
int32_t ResolutionConvertV(IPImageDesc* dest, const IPImageDesc* source);
int32_t ReduceMoire(IPImageDesc* dest, const IPImageDesc* source, ReduceMoireInfo* info);
int32_t EraseBackPage(IPImageDesc* dest, const IPImageDesc* source, const EraseBackPageParams* params);
int32_t IsColorImage(const IPImageDesc* image);
int32_t BrightnessToSlicelevel(int32_t level);
int32_t DetectOutline(const IPImageDesc* image, OutlineParams* params);
int32_t ImageMask(IPImageDesc* image, OutlineParams* params);
int32_t ReleaseOutline(OutlineParams* params);
int32_t DetectWidth(const IPImageDesc* image, DetectWidthParams* params);
int32_t DetectSlantAndSizeEx(IPImageDesc* page, LampParams* params);
int32_t RotateImage(const IPImageDesc* source, IPImageDesc* dest, const RotateImageParams* params);
int32_t ColorSaturation(IPImageDesc* image, const SmoothingParams* params);
int32_t BinFilter(IPImageDesc* dest, const IPImageDesc* source, const BinFilterParams* params);
int32_t DetectColorMode(const IPImageDesc* image, DetectColorModeParams* params);
int32_t DetectResolution(const IPImageDesc* image, DetectResolutionParams* params);
int32_t EraseDot(IPImageDesc* dest, const IPImageDesc* source, const EraseDotParams* params);

// The checks of the two entries whose failure is 0.
int32_t CheckDetectWidth(const IPImageDesc* image, const DetectWidthParams* params);
int32_t CheckEraseDot(const IPImageDesc* dest, const IPImageDesc* source, const EraseDotParams* params);

}  // namespace orv::ipcore
