// The rows of the driver's tags: names (settings-file keys), numbers, flags,
// index tags, TWAIN values, enable tests and choices; and the set that makes
// the tag objects in their fixed order.
#include "DriverTagSet.h"

#include "KitCapabilities.h"
#include "SDKDriver.h"
#include "orv/IsisTags.h"

namespace orv::pxn {

using namespace isis;

namespace {
// Capabilities of the driver's table that the tags read.
constexpr uint32_t kCapBrightnessManual = 4002;   // the manual brightness while automatic
// Serves as both the upper bound and the default of the BrightnessAuto range, see
// BrightnessAutoChoices.
constexpr uint32_t kCapBrightnessAutoMax = 4005;
// Number of manual contrast steps. ContrastManualDisabled takes the middle step from it.
constexpr uint32_t kCapContrastSteps = 4100;
constexpr uint32_t kCapContrastAutoMax = 4101;
// Only tested against zero: any nonzero value enables the FeedOrientation tag.
constexpr uint32_t kCapFeedOrientation = 13000;
constexpr uint32_t kCapColorReduction = 13300;   // bit 0: colour reduction methods
constexpr int32_t kPhotometricPalette = 3;
constexpr int32_t kCompressionGroup3 = 3;
constexpr int32_t kSamplesColour = 3;

// Narrows the driver's answer to int32_t, the type the choice constructors and disabled values
// below work with, so a capability above 0x7FFFFFFF would come out negative.
int32_t Cap(SDK_DRIVERC* d, uint32_t id) { return static_cast<int32_t>(d->CapabilityValue(id, 0)); }
// Another tag's guarded read of element 0.
int32_t Read(SDK_DRIVERC* d, const char* name) {
    // The lookup may find nothing. The caller then gets 0, which it cannot tell from a stored 0,
    // so each test below must give an acceptable answer for 0: without a Units tag SnapCoords is
    // disabled, without a BrightnessAuto tag BrightnessManual stays enabled.
    kit::SDKTagBaseC* tag = d->FindTagByName(name);
    return tag ? tag->GetLong(0) : 0;
}

// --- enable tests and disabled values ---
BOOL ColorReductionEnabled(SDK_DRIVERC* d) {
    // The capability bit is tested first, so PhotoMetric is read only on drivers that offer the
    // reduction. A capability value of 3 has bit 0 set and enables the tag for PhotoMetric 3; a
    // value of 2 disables it whatever PhotoMetric holds.
    return (Cap(d, kCapColorReduction) & 1) && Read(d, "PhotoMetric") == kPhotometricPalette;
}
// Only Compression 3 enables the tag. The other entries of kCompressions, 4 included, leave it
// disabled and KFactorDisabled supplies the value.
BOOL KFactorEnabled(SDK_DRIVERC* d) { return Read(d, "Compression") == kCompressionGroup3; }
int32_t KFactorDisabled(SDK_DRIVERC*) { return 4; }
// Plane order is a choice only when a pixel has three samples; with any other count PlanarDisabled
// answers 1.
BOOL PlanarEnabled(SDK_DRIVERC* d) { return Read(d, "SamplesPerPixel") == kSamplesColour; }
int32_t PlanarDisabled(SDK_DRIVERC*) { return 1; }
// Tests the driver's own m_dwUnits field, not the Units tag: the tag is enabled only while that
// field is 0. SnapCoordsEnabled below reads the tag instead, so the two tests can differ.
BOOL UnitsEnabled(SDK_DRIVERC* d) { return d->m_dwUnits == 0; }
// Units 0 is "Pixels" in UnitsText, so snapping is offered only for the other units.
BOOL SnapCoordsEnabled(SDK_DRIVERC* d) { return Read(d, "Units") != 0; }
// Paired with FeedOrientationDisabled: a capability of 0 disables the tag and its value is then 1,
// not the 0 that CDriverTagC gives when a row names no disabled function.
BOOL FeedOrientationEnabled(SDK_DRIVERC* d) { return Cap(d, kCapFeedOrientation) != 0; }
int32_t FeedOrientationDisabled(SDK_DRIVERC*) { return 1; }
// Exactly 1 disables the manual value. BrightnessAuto can go as high as its capability allows, and
// 0 as well as 2 and up leave BrightnessManual enabled.
BOOL BrightnessManualEnabled(SDK_DRIVERC* d) { return Read(d, "BrightnessAuto") != 1; }
// While automatic brightness holds the tag disabled, the value comes from the capability table and
// not from what was last stored in the tag.
int32_t BrightnessManualDisabled(SDK_DRIVERC* d) { return Cap(d, kCapBrightnessManual); }
// Same rule as for brightness: only ContrastAuto 1 disables the manual contrast.
BOOL ContrastManualEnabled(SDK_DRIVERC* d) { return Read(d, "ContrastAuto") != 1; }
// Middle step, counting from 1: 7 steps give (7 + 1) / 2 = 4, and 8 steps also give 4 because the
// integer division drops the half. A capability of 0 gives 0.
int32_t ContrastManualDisabled(SDK_DRIVERC* d) { return (Cap(d, kCapContrastSteps) + 1) / 2; }

// --- choices from the capabilities ---
SDKChoiceC* FeederChoices(SDK_DRIVERC* d, uint32_t flags) {
    // A single choice, so the tag can only take the value the driver reports. Like the list and
    // range rules of CDriverTagC::GetChoiceList, this builds a new object on each call and passes
    // ownership to the caller; the other choice functions here do the same.
    return new kit::SDKChoiceOneLongC(d->FeederCapability(), flags);
}
SDKChoiceC* MaxPagesChoices(SDK_DRIVERC* d, uint32_t flags) {
    // One fixed value, taken from the same capability that bounds ScanAheadMaxPages.
    return new kit::SDKChoiceOneLongC(Cap(d, kit::cap::kMaxPages), flags);
}
SDKChoiceC* ScanAheadMaxPagesChoices(SDK_DRIVERC* d, uint32_t flags) {
    // Runs from 0 to the page limit in steps of 1 with default 0. With a limit of 50 the choices
    // are 0 to 50.
    return new kit::SDKChoiceRangeC(0, Cap(d, kit::cap::kMaxPages), 1, 0, flags);
}
SDKChoiceC* BrightnessAutoChoices(SDK_DRIVERC* d, uint32_t flags) {
    // Read once so that bound and default agree: the default is the highest value. A capability of
    // 1 gives the choices 0 and 1 with default 1, and at 1 BrightnessManual is disabled.
    const int32_t high = Cap(d, kCapBrightnessAutoMax);
    return new kit::SDKChoiceRangeC(0, high, 1, high, flags);
}
SDKChoiceC* ContrastAutoChoices(SDK_DRIVERC* d, uint32_t flags) {
    // Bound and default again come from one read, so the default cannot fall outside the range.
    // With a capability of 0 the only choice left is 0.
    const int32_t high = Cap(d, kCapContrastAutoMax);
    return new kit::SDKChoiceRangeC(0, high, 1, high, flags);
}

// --- fixed lists ---
constexpr int32_t kZero[] = {0};
// The rows keep spans over these arrays, not copies, so the arrays must live as long as the rows;
// namespace scope ensures that. A row using this list has to set def to 1, because def is 0 unless
// given and 0 is not in the list.
constexpr int32_t kOne[] = {1};
constexpr int32_t kOffOn[] = {0, 1};
constexpr int32_t kDataOrientations[] = {1, 2, 3, 4};
// Ends at 2, although UnitsText can also name 3.
constexpr int32_t kUnits[] = {0, 1, 2};
// An explicit list because the values are not evenly spaced. 3 is the entry that KFactorEnabled
// looks for.
constexpr int32_t kCompressions[] = {1, 2, 3, 4, 5, 6, 34661, 50002, 50008, 50013};
// A single entry. The row takes its default from element 0, so changing the number here changes
// both.
constexpr int32_t kBufsizes[] = {8192};  // bytes
constexpr int32_t kMaxTimes[] = {10};    // seconds
constexpr int32_t kManualFeed[] = {0, 1, 2, 3};
constexpr int32_t kAutomaticOptions[] = {0, 1, 2};
constexpr int32_t kJobSeparations[] = {0, 1, 2, 3, 4, 5, 6};
// Must stay equal to the elements count of kGammaTableBuffer, since it is the length the driver
// announces for that table.
constexpr int32_t kGammaEntries[] = {256};
// 5 and 6 are left out, which is why this is a list and not a range.
constexpr int32_t kDropOuts[] = {0, 1, 2, 3, 4, 7};
constexpr int32_t kColorEnhancements[] = {0, 1, 2, 3, 4};
constexpr int32_t kTextEnhanceModes[] = {0, 1, 2, 3, 4, 5};
// Largest 24-bit value, 16777215. With that many values the row describes them as a range.
constexpr int32_t kRgbMax = 0xFFFFFF;

// Flags can be combined with |, and a row that names none has flags 0: not saved, scan values
// stored, the kit's own lock test and the tag's usual choice flags.
constexpr uint32_t kSaved = kTagSaved;
constexpr uint32_t kNoScan = kTagNoScanValues;
constexpr uint32_t kUnlocked = kTagNeverLocked;
constexpr uint32_t kPlain = kTagPlainChoices;
constexpr TagIndex kByWindow = TagIndex::kWindow;
// For values that differ per sub-window inside a window, such as the pixel position and size tags.
constexpr TagIndex kByWindowSub = TagIndex::kWindowThenSubWindow;
using R = ChoiceRule;

// Positions 1 to 60: the standard class gives number and stock behaviour.
const DriverTagRow kDocumentPlace{.name = "DocumentPlace", .flags = kSaved, .twain = 0x8062, .text = DocumentPlaceText};
// A row with only a name leaves everything else to the class: number 0 means the class's number,
// the rule is kClass, no index tags, and a null enabled function falls back to the class's test.
// The tag objects hold their row by reference, so rows must outlive the set and cannot be
// temporaries.
const DriverTagRow kConfigurations{.name = "Configurations"};
const DriverTagRow kConfig1{.name = "Config_1"};
// No defaultText is given, so GetChoiceList offers the currently stored text as the default.
const DriverTagRow kScannerID{.name = "ScannerID", .rule = R::kAnyText};
const DriverTagRow kRescan{.name = "Rescan"};
// A value arriving from the scan queue is not stored here, so a scan cannot overwrite the setting.
const DriverTagRow kDefaultPageSize{.name = "DefaultPageSize", .flags = kNoScan};
// kCustom needs the choices function: GetChoiceList calls the pointer without testing it for null.
const DriverTagRow kFeeder{.name = "Feeder", .rule = R::kCustom, .choices = FeederChoices};
const DriverTagRow kScanType{.name = "ScanType"};
const DriverTagRow kTwainScanMode{.name = "TwainScanMode"};
const DriverTagRow kManualTimeout{.name = "ManualTimeout"};
const DriverTagRow kNopageTimeout{.name = "NopageTimeout"};
const DriverTagRow kMaxPages{.name = "MaxPages", .rule = R::kCustom, .choices = MaxPagesChoices};
const DriverTagRow kScanAhead{.name = "ScanAhead"};
const DriverTagRow kScanAheadMaxPages{.name = "ScanAheadMaxPages", .rule = R::kCustom, .choices = ScanAheadMaxPagesChoices};
// Every value is accepted, and the default offered is whatever is stored at the moment of the
// call.
const DriverTagRow kScanAheadPages{.name = "ScanAheadPages", .rule = R::kAnyRaw};
// Seven values, -3 to 3, with step 1 and default 0 taken from the row's initial values. The tag
// has no index of its own, since it is the one that selects the value set of the tags marked
// kByWindow. Its bound of 3 equals the upper bound of both window counts, so keep them in step.
const DriverTagRow kWindow{.name = "Window", .flags = kUnlocked | kPlain, .rule = R::kRange, .low = -3, .high = 3};
// Only sub-window 0 can be chosen, which is also the row's default.
const DriverTagRow kSubWindow{.name = "SubWindow", .rule = R::kList, .values = kZero};
const DriverTagRow kSubWindowCount{.name = "SubWindowCount", .index = kByWindow};
// The default must be set, because the initial def of 0 lies below the lowest value, 1.
const DriverTagRow kWindowCountFront{.name = "WindowCountFront", .flags = kUnlocked | kPlain, .rule = R::kRange,
                                     .low = 1, .high = 3, .def = 1};
const DriverTagRow kWindowCountBack{.name = "WindowCountBack", .flags = kUnlocked | kPlain, .rule = R::kRange,
                                    .low = 1, .high = 3, .def = 1};
const DriverTagRow kPageSize{.name = "PageSize", .flags = kSaved};
// Saved, one value per window, and left alone by values from the scan queue.
const DriverTagRow kXResolution{.name = "XResolution", .flags = kSaved | kNoScan, .index = kByWindow};
const DriverTagRow kYResolution{.name = "YResolution", .flags = kSaved | kNoScan, .index = kByWindow};
// A fixed value: 1 is the only choice and the default.
const DriverTagRow kScanOrientation{.name = "ScanOrientation", .flags = kSaved | kNoScan, .rule = R::kList,
                                    .values = kOne, .def = 1};
const DriverTagRow kDataOrientation{.name = "DataOrientation", .flags = kSaved | kNoScan, .rule = R::kList,
                                    .values = kDataOrientations, .def = 1};
const DriverTagRow kPageOrientation{.name = "PageOrientation"};
// Has both functions because the value while disabled must be 1; without the second one it would
// be 0.
const DriverTagRow kFeedOrientation{.name = "FeedOrientation", .enabled = FeedOrientationEnabled,
                                    .disabled = FeedOrientationDisabled};
const DriverTagRow kTotalOrientation{.name = "TotalOrientation"};
// The default is 1, but no disabled function is named, so the tag answers 0 as its disabled value
// while Units is 0.
const DriverTagRow kSnapCoords{.name = "SnapCoords", .flags = kUnlocked, .rule = R::kList, .values = kOffOn,
                               .def = 1, .enabled = SnapCoordsEnabled};
// Default 2 is "Centimeters" in UnitsText. kUnlocked only affects IsLocked; UnitsEnabled can still
// disable the tag.
const DriverTagRow kUnitsRow{.name = "Units", .flags = kUnlocked, .rule = R::kList, .values = kUnits, .def = 2,
                             .enabled = UnitsEnabled, .text = UnitsText};
// The four Inch tags are the saved form of the scan area. Their pixel counterparts, from
// kXPosition on, lack kSaved, so the settings file does not depend on the resolution in use.
const DriverTagRow kXPositionInch{.name = "XPositionInch", .flags = kSaved | kNoScan};
const DriverTagRow kYPositionInch{.name = "YPositionInch", .flags = kSaved | kNoScan};
const DriverTagRow kImageWidthInch{.name = "ImageWidthInch", .flags = kSaved | kNoScan};
const DriverTagRow kImageLengthInch{.name = "ImageLengthInch", .flags = kSaved | kNoScan};
// Selected first by window, then by sub-window. Like the Inch tags, the four pixel tags ignore
// values from the scan queue.
const DriverTagRow kXPosition{.name = "XPosition", .flags = kNoScan, .index = kByWindowSub};
const DriverTagRow kYPosition{.name = "YPosition", .flags = kNoScan, .index = kByWindowSub};
const DriverTagRow kImageWidth{.name = "ImageWidth", .flags = kNoScan, .index = kByWindowSub};
const DriverTagRow kImageLength{.name = "ImageLength", .flags = kNoScan, .index = kByWindowSub};
const DriverTagRow kMode{.name = "Mode"};
const DriverTagRow kSamplesPerPixel{.name = "SamplesPerPixel", .index = kByWindow};
const DriverTagRow kBitsPerSample{.name = "BitsPerSample", .index = kByWindow};
const DriverTagRow kPhotoMetric{.name = "PhotoMetric"};
const DriverTagRow kScanBitsPerPixel{.name = "ScanBitsPerPixel"};
const DriverTagRow kModeLimit{.name = "ModeLimit"};
// Default 1 has to be in kCompressions. The tag keeps one value per window, while KFactorEnabled
// reads it through the ordinary element 0 read.
const DriverTagRow kCompression{.name = "Compression", .index = kByWindow, .rule = R::kList, .values = kCompressions,
                                .def = 1};
const DriverTagRow kGroup3Options{.name = "Group3Options"};
const DriverTagRow kKFactor{.name = "KFactor", .enabled = KFactorEnabled, .disabled = KFactorDisabled};
const DriverTagRow kPlanarConfiguration{.name = "PlanarConfiguration", .enabled = PlanarEnabled,
                                        .disabled = PlanarDisabled};
const DriverTagRow kFillOrder{.name = "FillOrder"};
const DriverTagRow kDither{.name = "Dither", .index = kByWindow};
// Without a disabled function the value while disabled is 0.
const DriverTagRow kColorReductMethod{.name = "ColorReductMethod", .enabled = ColorReductionEnabled};
const DriverTagRow kColorMap{.name = "ColorMap"};
const DriverTagRow kBrightnessAuto{.name = "BrightnessAuto", .rule = R::kCustom, .choices = BrightnessAutoChoices};
// The class supplies the choices; the row only adds the dependence on BrightnessAuto and the
// capability value used while that is 1.
const DriverTagRow kBrightnessManual{.name = "BrightnessManual", .enabled = BrightnessManualEnabled,
                                     .disabled = BrightnessManualDisabled};
const DriverTagRow kBrightness{.name = "Brightness", .index = kByWindow};
const DriverTagRow kContrastAuto{.name = "ContrastAuto", .rule = R::kCustom, .choices = ContrastAutoChoices};
const DriverTagRow kContrastManual{.name = "ContrastManual", .enabled = ContrastManualEnabled,
                                   .disabled = ContrastManualDisabled};
const DriverTagRow kContrast{.name = "Contrast", .index = kByWindow};
const DriverTagRow kPreviewResolution{.name = "PreviewResolution"};
const DriverTagRow kPreviewMode{.name = "PreviewMode"};

// Positions 61 to 103: the driver's own class on a kit base class.
const DriverTagRow kPreviewSpeed{.name = "PreviewSpeed", .rule = R::kList, .values = kOffOn, .def = 1};
// From here on most classes are constructed with a name only, so the row has to supply the number.
// Where it is left out, as in kPreviewSpeed, TagNumber falls back to the class's own.
const DriverTagRow kPreviewCallback{.name = "PreviewCallback", .number = TAG_PREVIEW_CALLBACK, .rule = R::kAnyRaw};
const DriverTagRow kMoreSettings{.name = "MoreSettings", .number = TAG_MORESETTINGS};
const DriverTagRow kExtendedDialog{.name = "ExtendedDialog", .number = TAG_EXTENDED_DIALOG};
const DriverTagRow kYieldProc{.name = "YieldProc", .number = TAG_YIELDPROC, .rule = R::kAnyRaw};
const DriverTagRow kUseOldAffects{.name = "UseOldAffects", .number = TAG_USE_OLD_AFFECTS, .rule = R::kList,
                                  .values = kOffOn, .def = 1};
// Naming the list's first element as default keeps the two from drifting apart when the size
// changes.
const DriverTagRow kBufsize{.name = "Bufsize", .number = TAG_BUFSIZE, .rule = R::kList, .values = kBufsizes,
                            .def = kBufsizes[0]};
const DriverTagRow kMaxTime{.name = "MaxTime", .number = TAG_MAXTIME, .rule = R::kList, .values = kMaxTimes,
                            .def = kMaxTimes[0]};
// Only 0 can be chosen, so the tag is present but fixed.
const DriverTagRow kBell{.name = "Bell", .number = TAG_BELL, .rule = R::kList, .values = kZero};
// The name is the settings-file key of a saved tag, so it must keep this exact spelling: a changed
// one would no longer match the values in existing files.
const DriverTagRow kInteralManualFeed{.name = "InteralManualFeed", .number = TAG_INTERNAL_MANUALFEED, .flags = kSaved,
                                      .rule = R::kList, .values = kManualFeed};
// Values 0 to 2 each have a text in FeederAutomaticOptionText. The default is 0, "Simplex", from
// the row's initial def.
const DriverTagRow kFeederAutomaticOption{.name = "FeederAutomaticOption", .number = TAG_FEEDER_AUTOMATIC_OPTION,
                                          .flags = kSaved, .twain = 0x807B, .rule = R::kList,
                                          .values = kAutomaticOptions, .text = FeederAutomaticOptionText};
const DriverTagRow kPageSizeUI{.name = "PageSizeUI"};
const DriverTagRow kDisableTimer{.name = "DisableTimer", .number = TAG_DISABLE_TIMER};
// Job separation starts off.
const DriverTagRow kDetectJobSep{.name = "DetectJobSep", .number = TAG_DETECTJOBSEP, .rule = R::kList,
                                 .values = kJobSeparations, .def = 0};
// One value of this tag is a whole table: 256 elements, each from 0 to 255, with default 0.
const DriverTagRow kGammaTableBuffer{.name = "GammaTableBuffer", .rule = R::kRange, .low = 0, .high = 255,
                                     .elements = 256};
const DriverTagRow kGammaTableBufferLength{.name = "GammaTableBufferLength", .rule = R::kList, .values = kGammaEntries,
                                           .def = kGammaEntries[0]};
// A given defaultText takes precedence, so the offered default stays this text whatever the tag
// has stored.
const DriverTagRow kManufacturer{.name = "Manufacturer", .number = TAG_MANUFACTURER, .rule = R::kAnyText,
                                 .defaultText = "Norvi"};
const DriverTagRow kScannerModel{.name = "ScannerModel", .number = TAG_SCANNER_MODEL, .rule = R::kAnyText,
                                 .defaultText = "Flatbed Scanner Unit 470"};
const DriverTagRow kDropOut{.name = "DropOut", .number = TAG_DROPOUT, .index = kByWindow, .rule = R::kList,
                            .values = kDropOuts};
const DriverTagRow kColorEnhance{.name = "ColorEnhance", .number = TAG_COLOR_ENHANCE, .index = kByWindow,
                                 .rule = R::kList, .values = kColorEnhancements};
// One number holds the whole colour, from 0 to 0xFFFFFF in steps of 1, with default 0.
const DriverTagRow kDropOutRGB{.name = "DropOutRGB", .number = TAG_DROPOUT_RGB, .index = kByWindow,
                               .rule = R::kRange, .low = 0, .high = kRgbMax};
// Only even values: 6, 8 and so on up to 358, which makes (358 - 6) / 2 + 1 = 177 choices. The
// default 40 is 6 plus 17 steps; a new default must also fall on a step.
const DriverTagRow kDropOutRange{.name = "DropOutRange", .number = TAG_DROPOUT_RANGE, .flags = kPlain,
                                 .index = kByWindow, .rule = R::kRange, .low = 6, .high = 358, .step = 2, .def = 40};
// Takes every value and offers the stored one as default, unlike kTextEnhanceMode, which is held
// to a list.
const DriverTagRow kTextEnhance{.name = "TextEnhance", .number = TAG_TEXT_ENHANCE, .index = kByWindow,
                                .rule = R::kAnyRaw};
const DriverTagRow kTextEnhanceMode{.name = "TextEnhanceMode", .number = TAG_TEXT_ENHANCE_MODE, .index = kByWindow,
                                    .rule = R::kList, .values = kTextEnhanceModes};
// 128 is the exact middle of 1 to 255, and 0 is not allowed. kPlain gives the choice object flags
// 0 instead of the tag's own choice flags.
const DriverTagRow kTextEnhanceBrightness{.name = "TextEnhanceBrightness", .number = TAG_TEXT_ENHANCE_BRIGHTNESS,
                                          .flags = kPlain, .index = kByWindow, .rule = R::kRange, .low = 1,
                                          .high = 255, .def = 128};
const DriverTagRow kTextEnhanceContrast{.name = "TextEnhanceContrast", .number = TAG_TEXT_ENHANCE_CONTRAST,
                                        .flags = kPlain, .index = kByWindow, .rule = R::kRange, .low = 1,
                                        .high = 255, .def = 128};
// Off by default, since the row leaves def at 0, and kept separately for each window.
const DriverTagRow kDetectPageType{.name = "DetectPageType", .number = TAG_DETECTPAGETYPE, .index = kByWindow,
                                   .rule = R::kList, .values = kOffOn};
const DriverTagRow kPlatenLength{.name = "PlatenLength", .number = TAG_PLATENLENGTH};
const DriverTagRow kCoverOpenedScan{.name = "CoverOpenedScan", .number = TAG_COVER_OPENED_SCAN, .flags = kSaved,
                                    .twain = 0x809C, .rule = R::kList, .values = kOffOn};
const DriverTagRow kFlatbedScannerID{.name = "FlatbedScannerID", .number = TAG_FLATBED_SCANNERID, .twain = 0x180B7,
                                     .rule = R::kAnyText, .defaultText = ""};
const DriverTagRow kJobSepDetected{.name = "JobSepDetected", .number = TAG_JOBSEPDETECTED, .rule = R::kList,
                                   .values = kOffOn};
const DriverTagRow kLastPageSide{.name = "LastPageSide", .number = TAG_LASTPAGE_SIDE, .twain = 0x18063,
                                 .rule = R::kList, .values = kOffOn};
const DriverTagRow kLastPageEndorser{.name = "LastPageEndorser", .number = TAG_LASTPAGE_ENDORSER,
                                     .rule = R::kAnyText, .defaultText = ""};
// The numeric BarData tags restrict nothing: any value can be stored, and the choice object just
// gives the current one back as default.
const DriverTagRow kBarDataType{.name = "BarDataType", .number = TAG_BARDATA_TYPE, .rule = R::kAnyRaw};
const DriverTagRow kBarDataXPosition{.name = "BarDataXPosition", .number = TAG_BARDATA_XPOSITION, .rule = R::kAnyRaw};
const DriverTagRow kBarDataYPosition{.name = "BarDataYPosition", .number = TAG_BARDATA_YPOSITION, .rule = R::kAnyRaw};
const DriverTagRow kBarDataWidth{.name = "BarDataWidth", .number = TAG_BARDATA_WIDTH, .rule = R::kAnyRaw};
const DriverTagRow kBarDataLength{.name = "BarDataLength", .number = TAG_BARDATA_LENGTH, .rule = R::kAnyRaw};
// Text counterpart of the tags above: with no defaultText, the stored text is the default.
const DriverTagRow kBarDataText{.name = "BarDataText", .number = TAG_BARDATA_TEXT, .rule = R::kAnyText};
const DriverTagRow kDetectedImagePositionXOffset{.name = "DetectedImagePositionXOffset",
                                                 .number = TAG_DETECTED_IMAGE_XOFFSET, .rule = R::kAnyRaw};
const DriverTagRow kRecognizedAngle{.name = "RecognizedAngle", .number = TAG_RECOGNIZED_ANGLE, .rule = R::kAnyRaw};
const DriverTagRow kScannedPageCount{.name = "ScannedPageCount", .number = TAG_SCANNED_PAGE_COUNT, .rule = R::kAnyRaw};
const DriverTagRow kFeedCount{.name = "FeedCount", .number = TAG_FEED_COUNT, .rule = R::kAnyRaw};

// Identities of the tags without a number: high word 16, low word their own.
constexpr uint32_t Identity(uint16_t low) { return (16u << 16) | low; }
}  // namespace

// The row's text function for DocumentPlace. The result goes through the kit's translation in
// TranslatedChoiceText, so a reworded string may no longer find its translation. Values outside 0
// to 2 give "unknown", never null.
const char* DocumentPlaceText(int32_t value) {
    switch (value) {
    case 0: return "Auto";
    case 1: return "Flatbed";
    case 2: return "Main Scanner";
    default: return "unknown";
    }
}

// Covers one value more than kUnits offers, so 3 still gets a proper text if it is ever asked for.
const char* UnitsText(int32_t value) {
    switch (value) {
    case 0: return "Pixels";
    case 1: return "Inches";
    case 2: return "Centimeters";
    case 3: return "Points";
    default: return "unknown";
    }
}

// Has to follow kAutomaticOptions: a value added there without a case here would show as
// "unknown".
const char* FeederAutomaticOptionText(int32_t value) {
    switch (value) {
    case 0: return "Simplex";
    case 1: return "Duplex";
    case 2: return "Skip blank page";
    default: return "unknown";
    }
}

// Each entry passes the driver twice: the first goes to CDriverTagC, which uses it for the row's
// functions, the second to the kit class. What follows is for the kit class alone: number and
// name, just a name, or nothing. The Inch tags add an identity and the numbers of their pixel and
// resolution tags. C++ builds members in the order the class declares them, not in the order of
// this list, so the fixed tag order is decided there.
CDriverTagSet::CDriverTagSet(SDK_DRIVERC* d)
    : DocumentPlace(d, kDocumentPlace, d),
      Configurations(d, kConfigurations, d, TAG_CONFIGURATIONS, kConfigurations.name),
      Config_1(d, kConfig1, d),
      ScannerID(d, kScannerID, d, TAG_SCANNERID, kScannerID.name),
      Rescan(d, kRescan, d),
      DefaultPageSize(d, kDefaultPageSize, d),
      Feeder(d, kFeeder, d),
      ScanType(d, kScanType, d),
      TwainScanMode(d, kTwainScanMode, d, TAG_TWAIN_SCANMODE, kTwainScanMode.name),
      ManualTimeout(d, kManualTimeout, d, TAG_MANUAL_TIMEOUT, kManualTimeout.name),
      NopageTimeout(d, kNopageTimeout, d, TAG_NOPAGE_TIMEOUT, kNopageTimeout.name),
      MaxPages(d, kMaxPages, d, TAG_MAXPAGES, kMaxPages.name),
      ScanAhead(d, kScanAhead, d),
      ScanAheadMaxPages(d, kScanAheadMaxPages, d, TAG_SCANAHEAD_MAXPAGES, kScanAheadMaxPages.name),
      ScanAheadPages(d, kScanAheadPages, d, TAG_SCANAHEAD_PAGES, kScanAheadPages.name),
      Window(d, kWindow, d, TAG_WINDOW, kWindow.name),
      SubWindow(d, kSubWindow, d, TAG_SUBWINDOW, kSubWindow.name),
      SubWindowCount(d, kSubWindowCount, d, TAG_SUBWINDOW_COUNT, kSubWindowCount.name),
      WindowCountFront(d, kWindowCountFront, d, TAG_WINDOW_COUNT_FRONT, kWindowCountFront.name),
      WindowCountBack(d, kWindowCountBack, d, TAG_WINDOW_COUNT_BACK, kWindowCountBack.name),
      PageSize(d, kPageSize, d),
      XResolution(d, kXResolution, d),
      YResolution(d, kYResolution, d, TAG_YRESOLUTION, kYResolution.name),
      ScanOrientation(d, kScanOrientation, d, TAG_SCANORIENTATION, kScanOrientation.name),
      DataOrientation(d, kDataOrientation, d, TAG_DATAORIENTATION, kDataOrientation.name),
      PageOrientation(d, kPageOrientation, d, kPageOrientation.name),
      FeedOrientation(d, kFeedOrientation, d, kFeedOrientation.name),
      TotalOrientation(d, kTotalOrientation, d, kTotalOrientation.name),
      SnapCoords(d, kSnapCoords, d, kSnapCoords.name, Identity(16)),
      Units(d, kUnitsRow, d, TAG_RESUNIT, kUnitsRow.name),
      XPositionInch(d, kXPositionInch, d, kXPositionInch.name, Identity(17), TAG_XPOSITION, TAG_XRESOLUTION),
      YPositionInch(d, kYPositionInch, d, kYPositionInch.name, Identity(18), TAG_YPOSITION, TAG_YRESOLUTION),
      ImageWidthInch(d, kImageWidthInch, d, kImageWidthInch.name, Identity(19), TAG_IMAGEWIDTH, TAG_XRESOLUTION),
      ImageLengthInch(d, kImageLengthInch, d, kImageLengthInch.name, Identity(20), TAG_IMAGELENGTH, TAG_YRESOLUTION),
      XPosition(d, kXPosition, d, TAG_XPOSITION, kXPosition.name),
      YPosition(d, kYPosition, d, TAG_YPOSITION, kYPosition.name),
      ImageWidth(d, kImageWidth, d, TAG_IMAGEWIDTH, kImageWidth.name),
      ImageLength(d, kImageLength, d, TAG_IMAGELENGTH, kImageLength.name),
      Mode(d, kMode, d, kMode.name),
      SamplesPerPixel(d, kSamplesPerPixel, d, TAG_SAMPLESPERPIXEL, kSamplesPerPixel.name),
      BitsPerSample(d, kBitsPerSample, d, TAG_BITSPERSAMPLE, kBitsPerSample.name),
      PhotoMetric(d, kPhotoMetric, d, TAG_PHOTOMETRICINTERPRETATION, kPhotoMetric.name),
      ScanBitsPerPixel(d, kScanBitsPerPixel, d, TAG_SCAN_BITSPERPIXEL, kScanBitsPerPixel.name),
      ModeLimit(d, kModeLimit, d, TAG_MODELIMIT, kModeLimit.name),
      Compression(d, kCompression, d, TAG_COMPRESSION, kCompression.name),
      Group3Options(d, kGroup3Options, d, TAG_GROUP3OPTIONS, kGroup3Options.name),
      KFactor(d, kKFactor, d, TAG_KFACTOR, kKFactor.name),
      PlanarConfiguration(d, kPlanarConfiguration, d, TAG_PLANARCONFIGURATION, kPlanarConfiguration.name),
      FillOrder(d, kFillOrder, d, TAG_FILLORDER, kFillOrder.name),
      Dither(d, kDither, d, TAG_DITHER, kDither.name),
      ColorReductMethod(d, kColorReductMethod, d, TAG_COLOR_REDUCT_METHOD, kColorReductMethod.name),
      ColorMap(d, kColorMap, d, TAG_COLORMAP, kColorMap.name),
      BrightnessAuto(d, kBrightnessAuto, d, kBrightnessAuto.name),
      BrightnessManual(d, kBrightnessManual, d, kBrightnessManual.name),
      Brightness(d, kBrightness, d, TAG_BRIGHTNESS, kBrightness.name),
      ContrastAuto(d, kContrastAuto, d, kContrastAuto.name),
      ContrastManual(d, kContrastManual, d, kContrastManual.name),
      Contrast(d, kContrast, d, TAG_CONTRAST, kContrast.name),
      PreviewResolution(d, kPreviewResolution, d, TAG_PREVIEW_RESOLUTION, kPreviewResolution.name),
      PreviewMode(d, kPreviewMode, d, TAG_PREVIEW_MODE, kPreviewMode.name),
      PreviewSpeed(d, kPreviewSpeed, d, kPreviewSpeed.name),
      PreviewCallback(d, kPreviewCallback, d, kPreviewCallback.name),
      MoreSettings(d, kMoreSettings, d, kMoreSettings.name),
      ExtendedDialog(d, kExtendedDialog, d, kExtendedDialog.name),
      YieldProc(d, kYieldProc, d, kYieldProc.name),
      UseOldAffects(d, kUseOldAffects, d, kUseOldAffects.name),
      Bufsize(d, kBufsize, d, kBufsize.name),
      MaxTime(d, kMaxTime, d, kMaxTime.name),
      Bell(d, kBell, d, kBell.name),
      InteralManualFeed(d, kInteralManualFeed, d, kInteralManualFeed.name),
      FeederAutomaticOption(d, kFeederAutomaticOption, d, kFeederAutomaticOption.name),
      PageSizeUI(d, kPageSizeUI, d),
      DisableTimer(d, kDisableTimer, d, kDisableTimer.name),
      DetectJobSep(d, kDetectJobSep, d, kDetectJobSep.name),
      GammaTableBuffer(d, kGammaTableBuffer, d, kGammaTableBuffer.name),
      GammaTableBufferLength(d, kGammaTableBufferLength, d, kGammaTableBufferLength.name),
      Manufacturer(d, kManufacturer, d, kManufacturer.name),
      ScannerModel(d, kScannerModel, d, kScannerModel.name),
      DropOut(d, kDropOut, d, kDropOut.name),
      ColorEnhance(d, kColorEnhance, d, kColorEnhance.name),
      DropOutRGB(d, kDropOutRGB, d, kDropOutRGB.name),
      DropOutRange(d, kDropOutRange, d, kDropOutRange.name),
      TextEnhance(d, kTextEnhance, d, kTextEnhance.name),
      TextEnhanceMode(d, kTextEnhanceMode, d, kTextEnhanceMode.name),
      TextEnhanceBrightness(d, kTextEnhanceBrightness, d, kTextEnhanceBrightness.name),
      TextEnhanceContrast(d, kTextEnhanceContrast, d, kTextEnhanceContrast.name),
      DetectPageType(d, kDetectPageType, d, kDetectPageType.name),
      PlatenLength(d, kPlatenLength, d),
      CoverOpenedScan(d, kCoverOpenedScan, d, kCoverOpenedScan.name),
      FlatbedScannerID(d, kFlatbedScannerID, d),
      JobSepDetected(d, kJobSepDetected, d, kJobSepDetected.name),
      LastPageSide(d, kLastPageSide, d, kLastPageSide.name),
      LastPageEndorser(d, kLastPageEndorser, d, kLastPageEndorser.name),
      BarDataType(d, kBarDataType, d, kBarDataType.name),
      BarDataXPosition(d, kBarDataXPosition, d, kBarDataXPosition.name),
      BarDataYPosition(d, kBarDataYPosition, d, kBarDataYPosition.name),
      BarDataWidth(d, kBarDataWidth, d, kBarDataWidth.name),
      BarDataLength(d, kBarDataLength, d, kBarDataLength.name),
      BarDataText(d, kBarDataText, d, kBarDataText.name),
      DetectedImagePositionXOffset(d, kDetectedImagePositionXOffset, d, kDetectedImagePositionXOffset.name),
      RecognizedAngle(d, kRecognizedAngle, d, kRecognizedAngle.name),
      ScannedPageCount(d, kScannedPageCount, d, kScannedPageCount.name),
      FeedCount(d, kFeedCount, d, kFeedCount.name) {}

// Calls DropSideList on the listed tags and on no others, so a tag class that gains a side list
// must be added here or its list survives the reset.
void CDriverTagSet::ResetSideLists() {
    // The element type is spelled out because the members are of different classes and a bare
    // braced list would have no common type. Each address converts to its ISideList base; a tag
    // without that base would not compile here.
    for (ISideList* list : std::initializer_list<ISideList*>{&DocumentPlace, &DefaultPageSize, &ScanType, &ScanAhead,
                                                             &PageSize, &XResolution, &PageSizeUI})
        list->DropSideList();
}

}  // namespace orv::pxn
