/*
 * Turns a StepId into a new step through one constant table. MakeStep finds the row by using the
 * id as an index and calls the row's maker, which builds the class with or without the parameter.
 * The two static_asserts below the table hold it to the enum, so a new step needs its StepId and
 * its row at the same place. The caller owns the step it gets.
 */
#include "StepMakers.h"

#include <new>

#include "AutoResolution.h"
#include "BackgroundSmoothing.h"
#include "Binalize.h"
#include "BinaryImageFilter.h"
#include "ColorToGray.h"
#include "CreateImageForIP.h"
#include "CustomGamma.h"
#include "CutOut.h"
#include "DeleteHole.h"
#include "DeskewSteps.h"
#include "DetectPageType2.h"
#include "Dot.h"
#include "DotNotch.h"
#include "EraseBackPage.h"
#include "Gamma.h"
#include "Grellin.h"
#include "InkSteps.h"
#include "JpegCompression2.h"
#include "SRGB.h"
#include "JpegCompressionBlock.h"
#include "OrvAutoOrientation.h"
#include "OrvBarcode.h"
#include "OrvEdgeBlock.h"
#include "OrvRotate.h"
#include "OrvRotateBlock.h"
#include "ReduceMoireResolutionConvert.h"
#include "RemoveBorder.h"
#include "RemoveLamp.h"
#include "ResolutionConvert.h"
#include "StockImage.h"
#include "StoreOriginalImage.h"
#include "UpDown.h"
#include "VelmarTextEnhance.h"

namespace orv {

namespace {

// Instantiated once per class, so each row gets a plain function pointer of the same type; the row
// and the parameter are ignored. Neither maker hands the row's name or kind to the step. CStepList
// asks the step itself for its kind, so a kind changed only in the table does not change what
// remove_kind deletes.
template <typename Step>
COrvIPModule* Real(const StepMaker&, int32_t) {
    // Null instead of an exception when memory runs out, which CStepList::append turns into its
    // own error code.
    return new (std::nothrow) Step;
}

// Steps made with the parameter of MakeStep.
template <typename Step>
COrvIPModule* RealWithParameter(const StepMaker&, int32_t parameter) {
    // A class that needs the parameter has to be listed with this maker, since Real drops it.
    return new (std::nothrow) Step(parameter);
}

// One row per class: its name and kind as the builders see them, and its maker.
constexpr StepMaker kMakers[] = {
    {StepId::RemoveLamp, "CRemoveLamp", kKindRemoveLamp, Real<CRemoveLamp>},
    {StepId::StoreOriginalImage, "CStoreOriginalImage", kKindStoreOriginal, Real<CStoreOriginalImage>},
    {StepId::CutOut, "CCutOut", kKindCutOut, Real<CCutOut>},
    {StepId::CreateImageForIP, "CCreateImageForIP", kKindOther, Real<CCreateImageForIP>},
    {StepId::AutoOrientation, "COrvAutoOrientation", kKindAutoOrientation, Real<COrvAutoOrientation>},
    {StepId::Barcode, "COrvBarcode", kKindOther, Real<COrvBarcode>},
    {StepId::ReduceMoireResolutionConvert, "CReduceMoireResolutionConvert", kKindResolution, Real<CReduceMoireResolutionConvert>},
    {StepId::ReduceMoireResolutionConvertBlock, "CReduceMoireResolutionConvertBlock", kKindResolution, Real<CReduceMoireResolutionConvertBlock>},
    {StepId::ResolutionConvert, "CResolutionConvert", kKindResolution, Real<CResolutionConvert>},
    {StepId::SRGB, "CSRGB", kKindOther, Real<CSRGB>},
    {StepId::DropOut, "CDropOut", kKindOther, Real<CDropOut>},
    {StepId::EnhanceColor, "CEnhanceColor", kKindOther, Real<CEnhanceColor>},
    {StepId::EraseBackPage, "CEraseBackPage", kKindOther, Real<CEraseBackPage>},
    {StepId::ColorToGray, "CColorToGray", kKindOther, Real<CColorToGray>},
    {StepId::CustomGamma, "CCustomGamma", kKindOther, Real<CCustomGamma>},
    {StepId::Gamma, "CGamma", kKindGamma, Real<CGamma>},
    {StepId::Edge, "COrvEdge", kKindEdge, Real<COrvEdge>},
    {StepId::EdgeBlock, "COrvEdgeBlock", kKindEdge, Real<COrvEdgeBlock>},
    {StepId::AutoSizeAndDeskew, "CAutoSizeAndDeskew", kKindOther, Real<CAutoSizeAndDeskew>},
    {StepId::AutoSize, "CAutoSize", kKindOther, Real<CAutoSize>},
    {StepId::Deskew, "COrvDeskew", kKindOther, Real<COrvDeskew>},
    {StepId::DeleteHole, "CDeleteHole", kKindDeleteHole, Real<CDeleteHole>},
    {StepId::BackgroundSmoothing, "CBackgroundSmoothing", kKindOther, Real<CBackgroundSmoothing>},
    {StepId::Rotate, "COrvRotate", kKindOther, Real<COrvRotate>},
    {StepId::RotateBlock, "COrvRotateBlock", kKindOther, Real<COrvRotateBlock>},
    {StepId::UpDown, "CUpDown", kKindOther, Real<CUpDown>},
    {StepId::AutoResolution, "CAutoResolution", kKindOther, Real<CAutoResolution>},
    {StepId::Dither, "CDither", kKindOther, Real<CDither>},
    {StepId::VelmarTextEnhance, "CVelmarTextEnhance", kKindOther, Real<CVelmarTextEnhance>},
    {StepId::Grellin, "CGrellin", kKindOther, Real<CGrellin>},
    {StepId::Binalize, "CBinalize", kKindOther, Real<CBinalize>},
    {StepId::DotNotch, "CDotNotch", kKindOther, Real<CDotNotch>},
    {StepId::Dot, "CDot", kKindOther, Real<CDot>},
    {StepId::Notch, "CNotch", kKindOther, Real<CNotch>},
    {StepId::Kindle, "CKindle", kKindOther, RealWithParameter<CKindle>},
    {StepId::RemoveBorder, "CRemoveBorder", kKindOther, Real<CRemoveBorder>},
    {StepId::JpegCompression2, "CJpegCompression2", kKindOther, Real<CJpegCompression2>},
    {StepId::JpegCompressionBlock, "CJpegCompressionBlock", kKindOther, Real<CJpegCompressionBlock>},
    {StepId::StockImage, "CStockImage", kKindOther, Real<CStockImage>},
    {StepId::DetectPageType2, "CDetectPageType2", kKindOther, RealWithParameter<CDetectPageType2>},
};
// Stops the build when a StepId is added before Count without a row, or a row without an id.
static_assert(sizeof(kMakers) / sizeof(kMakers[0]) == static_cast<size_t>(StepId::Count));

// Catches what the size check cannot: with the StoreOriginalImage and CutOut rows swapped the
// count is still right, but row 1 would carry id 2 and MakeStep would build the wrong class.
constexpr bool InIdOrder() {
    for (size_t i = 0; i < sizeof(kMakers) / sizeof(kMakers[0]); ++i)
        if (static_cast<size_t>(kMakers[i].id) != i) return false;
    return true;
}
static_assert(InIdOrder(), "the makers are listed in StepId order");

}  // namespace

// The id has to be below StepId::Count, as Count itself would index one past the last row.
const StepMaker& StepMakerOf(StepId id) { return kMakers[static_cast<size_t>(id)]; }

COrvIPModule* MakeStep(StepId id, int32_t parameter) {
    const StepMaker& row = StepMakerOf(id);
    return row.make(row, parameter);
}

}  // namespace orv
