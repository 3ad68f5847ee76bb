#include "StepMakers.h"

#include <new>

#include "ColorToGray.h"
#include "CustomGamma.h"
#include "DeskewSteps.h"
#include "DetectPageType2.h"
#include "Gamma.h"
#include "InkSteps.h"
#include "JpegCompression2.h"
#include "SRGB.h"
#include "JpegCompressionBlock.h"
#include "StockImage.h"
#include "StoreOriginalImage.h"

namespace orv {

namespace {

COrvIPModule* Pending(const StepMaker& row, int32_t parameter) {
    return new (std::nothrow) CPendingStep(row.className, row.kind, parameter);
}

template <typename Step>
COrvIPModule* Real(const StepMaker&, int32_t) {
    return new (std::nothrow) Step;
}

// Made with the page-type value it detects for.
template <typename Step>
COrvIPModule* RealWith(const StepMaker&, int32_t parameter) {
    return new (std::nothrow) Step(parameter);
}

// One row per class: its name and kind as the builders see them, and its maker.
// A row turns from Pending to Real when its step is written.
constexpr StepMaker kMakers[] = {
    {StepId::RemoveLamp, "CRemoveLamp", kKindRemoveLamp, Pending},
    {StepId::StoreOriginalImage, "CStoreOriginalImage", kKindStoreOriginal, Real<CStoreOriginalImage>},
    {StepId::CutOut, "CCutOut", kKindCutOut, Pending},
    {StepId::CreateImageForIP, "CCreateImageForIP", kKindOther, Pending},
    {StepId::AutoOrientation, "COrvAutoOrientation", kKindAutoOrientation, Pending},
    {StepId::Barcode, "COrvBarcode", kKindOther, Pending},
    {StepId::ReduceMoireResolutionConvert, "CReduceMoireResolutionConvert", kKindResolution, Pending},
    {StepId::ReduceMoireResolutionConvertBlock, "CReduceMoireResolutionConvertBlock", kKindResolution, Pending},
    {StepId::ResolutionConvert, "CResolutionConvert", kKindResolution, Pending},
    {StepId::SRGB, "CSRGB", kKindOther, Real<CSRGB>},
    {StepId::DropOut, "CDropOut", kKindOther, Real<CDropOut>},
    {StepId::EnhanceColor, "CEnhanceColor", kKindOther, Real<CEnhanceColor>},
    {StepId::EraseBackPage, "CEraseBackPage", kKindOther, Pending},
    {StepId::ColorToGray, "CColorToGray", kKindOther, Real<CColorToGray>},
    {StepId::CustomGamma, "CCustomGamma", kKindOther, Real<CCustomGamma>},
    {StepId::Gamma, "CGamma", kKindGamma, Real<CGamma>},
    {StepId::Edge, "COrvEdge", kKindEdge, Pending},
    {StepId::EdgeBlock, "COrvEdgeBlock", kKindEdge, Pending},
    {StepId::AutoSizeAndDeskew, "CAutoSizeAndDeskew", kKindOther, Real<CAutoSizeAndDeskew>},
    {StepId::AutoSize, "CAutoSize", kKindOther, Real<CAutoSize>},
    {StepId::Deskew, "COrvDeskew", kKindOther, Real<COrvDeskew>},
    {StepId::DeleteHole, "CDeleteHole", kKindDeleteHole, Pending},
    {StepId::BackgroundSmoothing, "CBackgroundSmoothing", kKindOther, Pending},
    {StepId::Rotate, "COrvRotate", kKindOther, Pending},
    {StepId::RotateBlock, "COrvRotateBlock", kKindOther, Pending},
    {StepId::UpDown, "CUpDown", kKindOther, Pending},
    {StepId::AutoResolution, "CAutoResolution", kKindOther, Pending},
    {StepId::Dither, "CDither", kKindOther, Pending},
    {StepId::VelmarTextEnhance, "CVelmarTextEnhance", kKindOther, Pending},
    {StepId::Grellin, "CGrellin", kKindOther, Pending},
    {StepId::Binalize, "CBinalize", kKindOther, Pending},
    {StepId::DotNotch, "CDotNotch", kKindOther, Pending},
    {StepId::Dot, "CDot", kKindOther, Pending},
    {StepId::Notch, "CNotch", kKindOther, Pending},
    {StepId::Kindle, "CKindle", kKindOther, Pending},
    {StepId::RemoveBorder, "CRemoveBorder", kKindOther, Pending},
    {StepId::JpegCompression2, "CJpegCompression2", kKindOther, Real<CJpegCompression2>},
    {StepId::JpegCompressionBlock, "CJpegCompressionBlock", kKindOther, Real<CJpegCompressionBlock>},
    {StepId::StockImage, "CStockImage", kKindOther, Real<CStockImage>},
    {StepId::DetectPageType2, "CDetectPageType2", kKindOther, RealWith<CDetectPageType2>},
};
static_assert(sizeof(kMakers) / sizeof(kMakers[0]) == static_cast<size_t>(StepId::Count));

constexpr bool InIdOrder() {
    for (size_t i = 0; i < sizeof(kMakers) / sizeof(kMakers[0]); ++i)
        if (static_cast<size_t>(kMakers[i].id) != i) return false;
    return true;
}
static_assert(InIdOrder(), "the makers are listed in StepId order");

}  // namespace

const StepMaker& StepMakerOf(StepId id) { return kMakers[static_cast<size_t>(id)]; }

COrvIPModule* MakeStep(StepId id, int32_t parameter) {
    const StepMaker& row = StepMakerOf(id);
    return row.make(row, parameter);
}

}  // namespace orv
