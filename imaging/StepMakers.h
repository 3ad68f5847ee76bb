// Every processing step the list builders can append, made from one table.
// Steps whose work is not written yet are pending steps:
// they carry their class's name and kind, so the builders act on them as on
// the real ones, and pass every image on unchanged.
#pragma once

#include <cstdint>

#include "OrvIPModule.h"

namespace orv {

enum class StepId : int32_t {
    RemoveLamp,
    StoreOriginalImage,
    CutOut,
    CreateImageForIP,
    AutoOrientation,
    Barcode,
    ReduceMoireResolutionConvert,
    ReduceMoireResolutionConvertBlock,
    ResolutionConvert,
    SRGB,
    DropOut,
    EnhanceColor,
    EraseBackPage,
    ColorToGray,
    CustomGamma,
    Gamma,
    Edge,
    EdgeBlock,
    AutoSizeAndDeskew,
    AutoSize,
    Deskew,
    DeleteHole,
    BackgroundSmoothing,
    Rotate,
    RotateBlock,
    UpDown,
    AutoResolution,
    Dither,
    VelmarTextEnhance,
    Grellin,
    Binalize,
    DotNotch,
    Dot,
    Notch,
    Kindle,
    RemoveBorder,
    JpegCompression2,
    JpegCompressionBlock,
    StockImage,
    DetectPageType2,
    Count,
};

struct StepMaker {
    StepId id;
    const char* className;
    int32_t kind;
    // A new step (null without memory); parameter as for MakeStep.
    COrvIPModule* (*make)(const StepMaker& row, int32_t parameter);
};

// The table, in StepId order.
const StepMaker& StepMakerOf(StepId id);

// A new step of that class; null without memory. The parameter is CKindle's
// level and CDetectPageType2's page-type value; the other steps ignore it.
COrvIPModule* MakeStep(StepId id, int32_t parameter = 0);

}  // namespace orv
