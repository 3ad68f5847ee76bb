// Holders of the maker's outside image libraries: each finds its library,
// binds its entries in a fixed order and frees it when the step that made it
// goes.
#pragma once

#include "OrvDll.h"
#include "orv/GrellinApi.h"
#include "orv/MorrelApi.h"
#include "orv/OrvBarApi.h"
#include "orv/OrvIpApi.h"
#include "orv/OrvJpegApi.h"
#include "orv/QuilletApi.h"
#include "orv/TessitApi.h"

namespace orv {

// orvip.dll beside this library when it is there, else found by name. The
// first 24 entries are required; the last six may be missing (null).
class COrvIPDll final : public COrvDll2 {
public:
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;

    ip::BinalizeRectExFn BinalizeRectEx = nullptr;
    ip::CreateBinalizeHandleFn CreateBinalizeHandle = nullptr;
    ip::ReleaseBinalizeHandleFn ReleaseBinalizeHandle = nullptr;
    ip::GetGammaDataFn GetGammaData = nullptr;
    ip::GammaFuncExFn GammaFuncEx = nullptr;
    ip::EdgeFuncStartExFn EdgeFuncStartEx = nullptr;
    ip::EdgeFuncContExFn EdgeFuncContEx = nullptr;
    ip::EdgeFuncFinishExFn EdgeFuncFinishEx = nullptr;
    ip::EdgeFuncExFn EdgeFuncEx = nullptr;
    ip::CreateEdgeFuncHandleFn CreateEdgeFuncHandle = nullptr;
    ip::ReleaseEdgeFuncHandleFn ReleaseEdgeFuncHandle = nullptr;
    ip::MaskFilterHFn MaskFilterH = nullptr;
    ip::MaskFilterVFn MaskFilterV = nullptr;
    ip::ResolutionConvertHFn ResolutionConvertH = nullptr;
    ip::ResolutionConvertVFn ResolutionConvertV = nullptr;
    ip::ReduceMoireFn ReduceMoire = nullptr;
    ip::EraseBackPageFn EraseBackPage = nullptr;
    ip::IsColorImageFn IsColorImage = nullptr;
    ip::BrightnessToSlicelevelFn BrightnessToSlicelevel = nullptr;
    ip::DetectOutlineFn DetectOutline = nullptr;
    ip::ImageMaskFn ImageMask = nullptr;
    ip::ReleaseOutlineFn ReleaseOutline = nullptr;
    ip::DetectWidthFn DetectWidth = nullptr;
    ip::DetectSlantAndSizeExFn DetectSlantAndSizeEx = nullptr;
    // Optional.
    ip::RotateImageFn RotateImage = nullptr;
    ip::ColorSaturationFn ColorSaturation = nullptr;
    ip::BinFilterFn BinFilter = nullptr;
    ip::DetectColorModeFn DetectColorMode = nullptr;
    ip::DetectResolutionFn DetectResolution = nullptr;
    ip::EraseDotFn EraseDot = nullptr;
};

// orvjpeg.dll's one entry. `Search` is the holder that finds a bare name:
// COrvDll2 here, the tools' older search in the tools; the path is the
// holder's own.
template <class Search>
class COrvJpegEntries : public Search {
public:
    int32_t resolve() override { return this->bind(save_JPEG, jpeg::kSaveJpegName) ? 0 : LastErrorAsHresult(); }

    jpeg::SaveJpegFn save_JPEG = nullptr;
};

// orvjpeg.dll, only ever from this library's own folder.
class COrvJpegDll final : public COrvJpegEntries<COrvDll2> {
public:
    const char* dll_path(char* buffer) override;
};

// orvbar.dll, found by name.
class COrvBarDll final : public COrvDll2 {
public:
    int32_t resolve() override;
    const char* dll_path(char*) override { return bar::kLibraryName; }

    bar::DetectBarcodeAFn OrvBarDetectBarcodeA = nullptr;
    bar::ReleaseInfoAFn OrvBarReleaseInfoA = nullptr;
    bar::EnabledFn OrvBarEnabled = nullptr;
    bar::GetBarTypeCountFn OrvBarGetBarTypeCount = nullptr;
    bar::GetBarTypeFn OrvBarGetBarType = nullptr;
    bar::SetDialogAFn OrvBarSetDialogA = nullptr;
    bar::ReleaseBarTypeFn OrvBarReleaseBarType = nullptr;
};

// morrel20.dll, found by name.
class CMorrelDll final : public COrvDll2 {
public:
    int32_t resolve() override;
    const char* dll_path(char*) override { return morrel::kLibraryName; }

    morrel::RecognizeDirectionFn OcrRecognizeDirection = nullptr;
};

// quillet.dll, found by name through `Search` (as for COrvJpegEntries).
template <class Search>
class CQuilletDllWith : public Search {
public:
    int32_t resolve() override {
        const bool all = this->bind(rm_slant, "rm_slant") && this->bind(get_slant, "get_slant") &&
                         this->bind(rms_getwidth, "rms_getwidth") && this->bind(rms_getheight, "rms_getheight") &&
                         this->bind(rms_modeset, "rms_modeset") && this->bind(rms_getinfo, "rms_getinfo");
        return all ? 0 : LastErrorAsHresult();
    }
    const char* dll_path(char*) override { return quillet::kLibraryName; }

    quillet::RmSlantFn rm_slant = nullptr;
    quillet::GetSlantFn get_slant = nullptr;
    quillet::GetWidthFn rms_getwidth = nullptr;
    quillet::GetHeightFn rms_getheight = nullptr;
    quillet::ModeSetFn rms_modeset = nullptr;
    quillet::GetInfoFn rms_getinfo = nullptr;
};
using CQuilletDll = CQuilletDllWith<COrvDll2>;

// Tessit.dll beside this library when it is there, else found by name.
class CDeleteHoleDll final : public COrvDll2 {
public:
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;

    tessit::DeleteHoleFn ImgDeleteHole1 = nullptr;
};

// Grellin_Ex.dll, found by name.
class CGrellinDll final : public COrvDll2 {
public:
    int32_t resolve() override;
    const char* dll_path(char*) override { return grellin::kLibraryName; }

    grellin::TableBinaExFn Table_Bina_Ex = nullptr;
};

}  // namespace orv
