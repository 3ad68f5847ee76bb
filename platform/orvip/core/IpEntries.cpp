/*
 * Fronts the pixel code with argument checks: an entry tests its descriptors and record, returns
 * the code of the first failure, and only then hands references on. The order matters, since a
 * pointer is tested for null before its fields are read. Most entries answer a result code, while
 * DetectWidth and EraseDot answer 1 or 0 and have a separate check that tells the reason. Work
 * that spans several calls, such as the edge bands, is tied together by the parameter record, so
 * the same record has to come with each call of a pass.
 */
#include "IpEntries.h"

#include "BackPagePixels.h"
#include "BinalizePixels.h"
#include "BinaryFilterPixels.h"
#include "ColourModePixels.h"
#include "DetectWidthPixels.h"
#include "EdgePixels.h"
#include "GammaPixels.h"
#include "IpArguments.h"
#include "LampPixels.h"
#include "MoirePixels.h"
#include "OutlinePixels.h"
#include "ResolutionDetect.h"
#include "RotatePixels.h"
#include "SmoothingPixels.h"

namespace orv::ipcore {

using namespace orv::ip;

namespace {

constexpr int32_t kMaxLevel = 255;          // user levels and slices are bytes
constexpr int32_t kMaxEdgeLevel = 5;
constexpr int32_t kMaxEraseLevel = 6;
constexpr int32_t kMaxKindleLevel = 6;

// The answer of an entry whose arguments passed every check, until its pixel
// work is written.
int32_t Answer(int32_t check) { return check != kOk ? check : kErrNotSupported; }

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

int32_t CheckBinalize(const BinalizeParams* params) {
    if (int32_t r = CheckRecord(params, kBinalizeSize); r != kOk) return r;
    const int32_t mode = params->mode;
    return mode == kBinalizeFixed || mode == kBinalizeDither || mode == kBinalizeText ? kOk : kErrParameter;
}

// The level is 1..5, raised by kEdgeColourLevel for interleaved colour.
int32_t CheckEdge(const EdgeParams* params) {
    if (int32_t r = CheckRecord(params, kEdgeSize); r != kOk) return r;
    // The flag comes off only above kEdgeColourLevel: kEdgeColourLevel + 3 is tested as 3 and
    // passes, kEdgeColourLevel + 6 is tested as 6 and fails. Zero and negative levels are left as
    // they are and fail the range.
    const int32_t level = params->level > kEdgeColourLevel ? params->level - kEdgeColourLevel : params->level;
    return InRange(level, 1, kMaxEdgeLevel) ? kOk : kErrParameter;
}

// The band-wise edge entries work on lines of one width.
int32_t CheckEdgeBand(const IPImageDesc* dest, const IPImageDesc* source, const EdgeParams* params) {
    // The lengths are not compared here, because a band and the lines it gives may differ in
    // number.
    if (int32_t r = CheckImagePair(dest, source, Format::GrayOrColour); r != kOk) return r;
    if (dest->width != source->width) return kErrGeometry;
    return CheckEdge(params);
}

// A source that is either the descriptor of no image or one like dest.
int32_t CheckOptionalSource(const IPImageDesc* dest, const IPImageDesc* source, bool sameWidth) {
    // Returns before dest is looked at when the source is empty, so callers check dest themselves
    // first. A null source is not empty; it goes on to the pair check and answers
    // kErrNullArgument.
    if (IsEmptyImage(source)) return kOk;
    if (int32_t r = CheckImagePair(dest, source, Format::GrayOrColour); r != kOk) return r;
    return sameWidth && dest->width != source->width ? kErrGeometry : kOk;
}

int32_t CheckMoireSetUp(const ReduceMoireInfo& info) {
    // Set-up has no descriptors to take sizes from, so the record's own sizes and resolutions must
    // all be above 0.
    const bool sizes = info.dest_width > 0 && info.dest_length > 0 && info.source_width > 0 &&
                       info.source_length > 0;
    const bool resolutions = info.dest_xres > 0 && info.dest_yres > 0 && info.source_xres > 0 &&
                             info.source_yres > 0;
    return sizes && resolutions ? kOk : kErrGeometry;
}

int32_t CheckOutline(const IPImageDesc* image, const OutlineParams* params) {
    if (int32_t r = CheckImage(image, Format::Any); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kOutlineSize); r != kOk) return r;
    // CheckOutlineRecord takes a reference, so it may run only after the record has passed the
    // null and size test.
    return CheckOutlineRecord(*params);
}

}  // namespace

int32_t BinalizeRectEx(IPImageDesc* dest, const IPImageDesc* source, BinalizeParams* params) {
    // CheckSameImage takes one format for both images; here 8-bit gray becomes 1-bit, so each side
    // is checked alone and the geometry compared by hand.
    if (int32_t r = CheckImage(dest, Format::Binary); r != kOk) return r;
    if (int32_t r = CheckImage(source, Format::Gray); r != kOk) return r;
    if (dest->width != source->width || dest->length != source->length) return kErrGeometry;
    if (int32_t r = CheckBinalize(params); r != kOk) return r;
    return Binalize(*dest, *source, *params);
}

// Only text enhancement keeps anything between the calls.
int32_t CreateBinalizeHandle(BinalizeParams* params) {
    if (int32_t r = CheckBinalize(params); r != kOk) return r;
    if (params->mode == kBinalizeText) SetUpTextHandle(*params);
    return kOk;
}

int32_t ReleaseBinalizeHandle(BinalizeParams* params) {
    if (int32_t r = CheckBinalize(params); r != kOk) return r;
    // The mode must still be the one used at creation: if it was changed from text to another
    // valid mode, this answers kOk and the text handle is not released.
    if (params->mode == kBinalizeText) ReleaseTextHandle(*params);
    return kOk;
}

int32_t GetGammaData(GammaParams* params) { return Answer(CheckRecord(params, kGammaSize)); }

// A null second or third table takes the first; 1-bit pages are not mapped.
int32_t GammaFuncEx(const IPImageDesc* source, IPImageDesc* dest, const GammaParams* params) {
    if (int32_t r = CheckSameImage(dest, source, Format::Any); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kGammaSize); r != kOk) return r;
    // MapThroughTables puts table 0 in place of a null table 1 or 2, so table 0 has no fallback of
    // its own and must be present.
    if (params->tables[0] == nullptr) return kErrNullArgument;
    return MapThroughTables(*dest, *params);
}

int32_t EdgeFuncStartEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    if (int32_t r = CheckEdgeBand(dest, source, params); r != kOk) return r;
    // The first band keeps back its last line, and dest->length is rewritten to the lines given:
    // 16 lines in leave 15. Before the next call the caller has to set dest to the full band
    // again, with data_size equal to sync x length, or the checks or the band code will not accept
    // it.
    return StartEdgeBands(*dest, *source, *params);
}

int32_t EdgeFuncContEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    if (int32_t r = CheckEdgeBand(dest, source, params); r != kOk) return r;
    // Needs the record that the start call wrote its handle into; the held line comes out first,
    // so as many lines are given as the band brings.
    return ContinueEdgeBands(*dest, *source, *params);
}

// At the end of a page without a last band the source describes no image.
int32_t EdgeFuncFinishEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    // Checked on its own because an empty source skips the pair check, and dest is written in that
    // case too.
    if (int32_t r = CheckImage(dest, Format::GrayOrColour); r != kOk) return r;
    if (int32_t r = CheckOptionalSource(dest, source, true); r != kOk) return r;
    if (int32_t r = CheckEdge(params); r != kOk) return r;
    // Null tells FinishEdgeBands that only the held line is left. With a last band of 10 lines,
    // dest needs room for 11.
    return FinishEdgeBands(*dest, IsEmptyImage(source) ? nullptr : source, *params);
}

int32_t EdgeFuncEx(IPImageDesc* dest, const IPImageDesc* source, EdgeParams* params) {
    if (int32_t r = CheckSameImage(dest, source, Format::GrayOrColour); r != kOk) return r;
    if (int32_t r = CheckEdge(params); r != kOk) return r;
    // Works on a whole image at once, so no handle is made and nothing has to be released.
    return EmphasiseEdges(*dest, *source, EdgeStrength(params->level));
}

// Colour needs nothing set up beyond the record.
int32_t CreateEdgeFuncHandle(EdgeParams* params) { return CheckEdge(params); }

int32_t ReleaseEdgeFuncHandle(EdgeParams* params) {
    // The level is checked here as well: a record whose level has gone out of range is refused,
    // and a pass under way is not ended.
    if (int32_t r = CheckEdge(params); r != kOk) return r;
    EndEdgeBands(*params);
    return kOk;
}

int32_t MaskFilterH(IPImageDesc* dest, const IPImageDesc* source) {
    return Answer(CheckSameImage(dest, source, Format::GrayOrColour));
}

int32_t MaskFilterV(IPImageDesc* dest, const IPImageDesc* source) {
    return Answer(CheckSameImage(dest, source, Format::GrayOrColour));
}

int32_t ResolutionConvertH(IPImageDesc* dest, const IPImageDesc* source) {
    // The pair check lets the sizes differ, as a change of resolution needs; format must still
    // agree.
    return Answer(CheckImagePair(dest, source, Format::GrayOrColour));
}

int32_t ResolutionConvertV(IPImageDesc* dest, const IPImageDesc* source) {
    return Answer(CheckImagePair(dest, source, Format::GrayOrColour));
}

// Set-up and release come without descriptors; the end of a page may come
// with the descriptor of no image as its source.
int32_t ReduceMoire(IPImageDesc* dest, const IPImageDesc* source, ReduceMoireInfo* info) {
    // The record comes first because its command decides which descriptors are looked at; set-up
    // and release never touch dest or source, so these may be null.
    if (int32_t r = CheckRecord(info, kReduceMoireSize); r != kOk) return r;
    switch (info->command) {
    case kMoireSetUp:
        if (int32_t r = CheckMoireSetUp(*info); r != kOk) return r;
        return MoireSetUp(*info);
    case kMoireRelease: return MoireRelease(*info);
    // Both band commands take one path; MoireBand gets the whole record, command included.
    case kMoireFirstBand:
    case kMoireLaterBand:
        if (int32_t r = CheckImagePair(dest, source, Format::GrayOrColour); r != kOk) return r;
        return MoireBand(*dest, source, *info);
    case kMoireWholePage:
        if (int32_t r = CheckImagePair(dest, source, Format::GrayOrColour); r != kOk) return r;
        // The whole page is done from the two images alone, without the record.
        return MoireWholePage(*dest, *source);
    case kMoireEndOfPage:
        if (int32_t r = CheckImage(dest, Format::GrayOrColour); r != kOk) return r;
        // Dest is checked separately since an empty source returns early; false lets the widths
        // differ, unlike the finish of the edge bands.
        if (int32_t r = CheckOptionalSource(dest, source, false); r != kOk) return r;
        // An empty source is passed on as its descriptor, not turned into null as EdgeFuncFinishEx
        // does, so MoireBand has to recognise it.
        return MoireBand(*dest, source, *info);
    default: return kErrParameter;
    }
}

int32_t EraseBackPage(IPImageDesc* dest, const IPImageDesc* source, const EraseBackPageParams* params) {
    if (int32_t r = CheckSameImage(dest, source, Format::Colour); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kEraseBackPageSize); r != kOk) return r;
    // Level 0 is accepted here, while the edge levels start at 1.
    if (!InRange(params->level, 0, kMaxEraseLevel)) return kErrParameter;
    EraseShowThrough(*dest, *source, params->level);
    return kOk;
}

int32_t IsColorImage(const IPImageDesc* image) { return Answer(CheckImage(image, Format::Any)); }

// Slice and error code share the return value; level 0 answers kErrParameter, and 1 to 255 are
// converted.
int32_t BrightnessToSlicelevel(int32_t level) { return InRange(level, 1, kMaxLevel) ? SliceForLevel(level) : kErrParameter; }

int32_t DetectOutline(const IPImageDesc* image, OutlineParams* params) {
    if (int32_t r = CheckOutline(image, params); r != kOk) return r;
    return FindOutline(*image, *params);
}

int32_t ImageMask(IPImageDesc* image, OutlineParams* params) {
    // Passes the same checks as DetectOutline, then changes the image in place, as there is no
    // separate destination.
    if (int32_t r = CheckOutline(image, params); r != kOk) return r;
    return MaskOutsideOutline(*image, *params);
}

int32_t ReleaseOutline(OutlineParams* params) {
    // Only null and size are tested, so a record that CheckOutlineRecord would refuse can still be
    // released.
    if (int32_t r = CheckRecord(params, kOutlineSize); r != kOk) return r;
    ForgetOutline(*params);
    return kOk;
}

int32_t CheckDetectWidth(const IPImageDesc* image, const DetectWidthParams* params) {
    if (int32_t r = CheckImage(image, Format::Any); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kDetectWidthSize); r != kOk) return r;
    return InRange(params->slice, 0, kMaxLevel) ? kOk : kErrParameter;
}

int32_t DetectWidth(const IPImageDesc* image, DetectWidthParams* params) {
    // 0 means either a failed check or no paper found; CheckDetectWidth with the same arguments
    // tells the two apart.
    if (CheckDetectWidth(image, params) != kOk) return 0;
    return FindPaper(*image, params) ? 1 : 0;
}

// The second call (kLampRemove) comes with the page's pixel pointer cleared.
int32_t DetectSlantAndSizeEx(IPImageDesc* page, LampParams* params) {
    if (int32_t r = CheckRecord(params, kLampSize); r != kOk) return r;
    // The mode is settled before the page is checked, because it decides whether the page must
    // have pixels.
    if (params->mode != kLampDetect && params->mode != kLampRemove) return kErrParameter;
    const Pixels pagePixels = params->mode == kLampRemove ? Pixels::Optional : Pixels::Required;
    if (int32_t r = CheckImage(page, Format::GrayOrColour, pagePixels); r != kOk) return r;
    const IPImageDesc* back = params->back;
    // The back image is reached through the record and needs its pixels in both modes; a null
    // pointer is caught here, before its fields are read below.
    if (int32_t r = CheckImage(back, Format::GrayOrColour); r != kOk) return r;
    // The record repeats the back image's width, length and horizontal resolution, and these must
    // agree with the descriptor.
    const bool backMatches = params->back_width == back->width && params->back_length == back->length &&
                             params->back_xres == back->xres;
    if (!backMatches) return kErrParameter;
    // In remove mode the call ends with the checks and changes no pixels.
    return params->mode == kLampDetect ? CancelAmbientLight(*page, *back) : kOk;
}

int32_t RotateImage(const IPImageDesc* source, IPImageDesc* dest, const RotateImageParams* params) {
    if (int32_t r = CheckImagePair(dest, source, Format::Any); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kRotateImageSize); r != kOk) return r;
    // The chain is followed one link at a time: extension must pass its null and size test before
    // its data pointer is read, and data is then tested against the same size.
    if (int32_t r = CheckRecord(params->extension, kRotateExtensionSize); r != kOk) return r;
    if (int32_t r = CheckRecord(params->extension->data, kRotateExtensionSize); r != kOk) return r;
    const bool destMatches = params->dest_width == dest->width && params->dest_length == dest->length &&
                             params->source_width == source->width;
    if (!destMatches) return kErrGeometry;
    // Bits per pixel are the product of both fields: 8 x 3 gives 24 for colour, 1 x 1 gives 1 for
    // binary.
    if (params->dest_bpp != dest->bps * dest->spp) return kErrPixelFormat;
    // The record serves the checks only; StraightenInto works from the two images.
    return StraightenInto(*source, *dest);
}

int32_t ColorSaturation(IPImageDesc* image, const SmoothingParams* params) {
    if (int32_t r = CheckImage(image, Format::GrayOrColour); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kSmoothingSize); r != kOk) return r;
    return EvenBackground(*image, *params);
}

int32_t BinFilter(IPImageDesc* dest, const IPImageDesc* source, const BinFilterParams* params) {
    if (int32_t r = CheckSameImage(dest, source, Format::Binary); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kBinFilterSize); r != kOk) return r;
    const int32_t mode = params->mode;
    // The specks mode carries its level as an offset from kBinFilterKindle, 1 to 6; the bare base
    // value is outside this range.
    const bool known = mode == kBinFilterNotch || InRange(mode, kBinFilterKindle + 1, kBinFilterKindle + kMaxKindleLevel);
    if (!known) return kErrParameter;
    if (mode == kBinFilterNotch) {
        EraseNotches(*dest, *source);
        return kOk;
    }
    // Takes the base off again, so kBinFilterKindle + 4 runs at level 4. Unlike the notch branch,
    // this one passes on the code of its pixel work.
    return EraseSpecks(*dest, *source, mode - kBinFilterKindle);
}

int32_t DetectColorMode(const IPImageDesc* image, DetectColorModeParams* params) {
    if (int32_t r = CheckImage(image, Format::Colour); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kDetectColorModeSize); r != kOk) return r;
    const int32_t mode = params->mode;
    if (mode != kDetectColour && mode != kDetectColourGray && mode != kDetectColourGrayBinary) return kErrParameter;
    if (int32_t r = CheckRecord(params->colour, kColorJudgeSize); r != kOk) return r;
    // The gray record is needed in this mode only; in the other two it may be null, while the
    // colour record is required in all three.
    if (mode == kDetectColourGrayBinary) {
        if (int32_t r = CheckRecord(params->gray, kGrayJudgeSize); r != kOk) return r;
    }
    JudgeColourMode(*image, params);
    return kOk;
}

int32_t DetectResolution(const IPImageDesc* image, DetectResolutionParams* params) {
    if (int32_t r = CheckImage(image, Format::Any); r != kOk) return r;
    if (int32_t r = CheckRecord(params, kDetectResolutionSize); r != kOk) return r;
    // CheckImage does not look at resolutions, so the vertical one is tested here before the
    // detection runs.
    if (image->yres <= 0) return kErrParameter;
    // The finding goes into the record; the return value only says that the checks passed.
    params->detected = DetectTextResolution(*image);
    return kOk;
}

int32_t CheckEraseDot(const IPImageDesc* dest, const IPImageDesc* source, const EraseDotParams* params) {
    if (int32_t r = CheckSameImage(dest, source, Format::Binary); r != kOk) return r;
    return CheckRecord(params, kEraseDotSize);
}

int32_t EraseDot(IPImageDesc* dest, const IPImageDesc* source, const EraseDotParams* params) {
    // As in DetectWidth, a failed check and failed pixel work both become 0; CheckEraseDot gives
    // the code for the former.
    if (CheckEraseDot(dest, source, params) != kOk) return 0;
    return EraseDots(*dest, *source) == kOk ? 1 : 0;
}

}  // namespace orv::ipcore
