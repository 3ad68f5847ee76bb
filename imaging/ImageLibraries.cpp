/*
 * Locates the outside image libraries and binds their entries. A holder's dll_path says which file
 * to load, and its resolve, which needs the loaded library, looks the entries up and answers 0 or
 * the last error as an HRESULT. Some libraries are looked for beside this module first, one only
 * there, and the rest by bare name.
 */
#include "ImageLibraries.h"

#include <cstring>
#include <string>

#include "ModuleFolder.h"

namespace orv {

namespace {

// The library's full name in this module's folder into the 260-character
// buffer; empty when the folder is unknown or the name does not fit.
const char* BesideThisModule(char* buffer, const char* name) {
    const std::string path = FileBesideModule(ThisModule(), name);
    // Emptied first, so that an unknown folder or a path of 260 characters or more reads as an
    // empty string; 259 characters plus the zero just fit.
    buffer[0] = '\0';
    if (!path.empty() && path.size() < MAX_PATH) memcpy(buffer, path.c_str(), path.size() + 1);
    return buffer;
}

// The file beside this module when it exists, else the bare name for the
// Shared Files search.
const char* BesideOrByName(char* buffer, const char* name) {
    BesideThisModule(buffer, name);
    // The result is either the caller's buffer or the bare name itself, so use the returned
    // pointer and not the buffer, which may still hold the path of a file that does not exist.
    if (buffer[0] != '\0' && GetFileAttributesA(buffer) != INVALID_FILE_ATTRIBUTES) return buffer;
    return name;
}

}  // namespace

const char* COrvIPDll::dll_path(char* buffer) { return BesideOrByName(buffer, ip::kLibraryName); }

int32_t COrvIPDll::resolve() {
    // The chain stops at the first entry that is not found, so later ones are not looked up. The
    // error is read directly afterwards, before another system call can replace it.
    const bool required = bind(BinalizeRectEx, "BinalizeRectEx") && bind(CreateBinalizeHandle, "CreateBinalizeHandle") &&
                          bind(ReleaseBinalizeHandle, "ReleaseBinalizeHandle") && bind(GetGammaData, "GetGammaData") &&
                          bind(GammaFuncEx, "GammaFuncEx") && bind(EdgeFuncStartEx, "EdgeFuncStartEx") &&
                          bind(EdgeFuncContEx, "EdgeFuncContEx") && bind(EdgeFuncFinishEx, "EdgeFuncFinishEx") &&
                          bind(EdgeFuncEx, "EdgeFuncEx") && bind(CreateEdgeFuncHandle, "CreateEdgeFuncHandle") &&
                          bind(ReleaseEdgeFuncHandle, "ReleaseEdgeFuncHandle") && bind(MaskFilterH, "MaskFilterH") &&
                          bind(MaskFilterV, "MaskFilterV") && bind(ResolutionConvertH, "ResolutionConvertH") &&
                          bind(ResolutionConvertV, "ResolutionConvertV") && bind(ReduceMoire, "ReduceMoire") &&
                          bind(EraseBackPage, "EraseBackPage") && bind(IsColorImage, "IsColorImage") &&
                          bind(BrightnessToSlicelevel, "BrightnessToSlicelevel") &&
                          bind(DetectOutline, "DetectOutline") && bind(ImageMask, "ImageMask") &&
                          bind(ReleaseOutline, "ReleaseOutline") && bind(DetectWidth, "DetectWidth") &&
                          bind(DetectSlantAndSizeEx, "DetectSlantAndSizeEx");
    if (!required) return LastErrorAsHresult();
    // The steps that call these handle a missing entry themselves.
    bind(RotateImage, "RotateImage");
    bind(ColorSaturation, "ColorSaturation");
    bind(BinFilter, "BinFilter");
    bind(DetectColorMode, "DetectColorMode");
    bind(DetectResolution, "DetectResolution");
    bind(EraseDot, "EraseDot");
    // Success even if some of the six optional entries were not found, so their pointers must be
    // tested before a call.
    return 0;
}

// There is no fallback to the bare name and no check that the file exists; the answer is empty
// when no full path could be formed.
const char* COrvJpegDll::dll_path(char* buffer) { return BesideThisModule(buffer, jpeg::kLibraryName); }

int32_t COrvBarDll::resolve() {
    // All seven entries are required, and the first one missing decides the error.
    const bool all = bind(OrvBarDetectBarcodeA, "OrvBarDetectBarcodeA") &&
                     bind(OrvBarReleaseInfoA, "OrvBarReleaseInfoA") && bind(OrvBarEnabled, "OrvBarEnabled") &&
                     bind(OrvBarGetBarTypeCount, "OrvBarGetBarTypeCount") &&
                     bind(OrvBarGetBarType, "OrvBarGetBarType") && bind(OrvBarSetDialogA, "OrvBarSetDialogA") &&
                     bind(OrvBarReleaseBarType, "OrvBarReleaseBarType");
    return all ? 0 : LastErrorAsHresult();
}

int32_t CMorrelDll::resolve() {
    return bind(OcrRecognizeDirection, morrel::kRecognizeDirectionName) ? 0 : LastErrorAsHresult();
}

const char* CDeleteHoleDll::dll_path(char* buffer) { return BesideOrByName(buffer, tessit::kLibraryName); }

int32_t CDeleteHoleDll::resolve() {
    return bind(ImgDeleteHole1, tessit::kDeleteHoleName) ? 0 : LastErrorAsHresult();
}

// CGrellin::execute tests this pointer as well as the holder before it calls the entry.
int32_t CGrellinDll::resolve() {
    return bind(Table_Bina_Ex, grellin::kTableBinaName) ? 0 : LastErrorAsHresult();
}

}  // namespace orv
