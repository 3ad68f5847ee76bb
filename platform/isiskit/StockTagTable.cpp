// The standard tags the kit knows, with their stock choices.
#include "StockTags.h"

#include <cstring>

namespace orv::kit {

namespace {
using isis::kTagTypeAscii;
using isis::kTagTypeLong;
using isis::kTagTypeRational;

// Each list below backs rows of kind kStockList. A row keeps a bare pointer, which stays valid
// because these arrays have static storage, and MakeStockChoices copies the values out for each
// choice object it makes. The default d of every such row is one of its list's values, as 1 is
// here for BitsPerSample.
constexpr int32_t kBits[] = {1, 8};
constexpr int32_t kNone[] = {1};
constexpr int32_t kPhotometric[] = {0, 1, 2};
// Two numbered rows and two named ones share this list, so an edit here changes the choices of all
// four.
constexpr int32_t kOrientations[] = {0, 90, 180, 270};
constexpr int32_t kSamples[] = {1, 3};
constexpr int32_t kPlanar[] = {1, 2};
constexpr int32_t kUnits[] = {0, 1, 2};
constexpr int32_t kOffOn[] = {0, 1};
constexpr int32_t kScanTypes[] = {0, 1, 2, 3, 4};
constexpr int32_t kScanBits[] = {1, 8, 24};

// Fills a row's last two fields, list and listCount, from one array name, so the count follows
// when a value is added: kBits holds two values of 4 bytes, and 8 / 4 = 2. It needs a real array,
// since a pointer would yield the pointer's own size.
#define LIST(x) x, static_cast<int>(sizeof(x) / sizeof(x[0]))
// Without a driver this is the top of an area row's range; with one it is handed to
// LargestAreaPixels along with the axis.
constexpr int32_t kPixelMax = 65535;  // pixels: the largest image side the kit describes
// kAcross has to stay 0, because MakeStockChoices finds the axis by testing a == 0 and takes any
// other value as along.
constexpr int32_t kAcross = 0, kAlong = 1;  // the area's axis (kStockArea)

// The choice kind decides what a to d mean: Contrast runs from 0 to 255 in steps of 1 with default
// 128, while ImageWidth has its axis in a, its limit in b, and starts at 0. The defaults 2550 and
// 3300 are 8.5 and 11 inches at the default 300 of XResolution and YResolution, so a change to one
// calls for a look at the others. The numbers are unique; of two equal ones, FindStockTag would
// return the earlier row.
const StockTagDef kStockTags[] = {
    {256, "ImageWidth", kTagTypeLong, kStockArea, kAcross, kPixelMax, 1, 2550, nullptr, 0},
    {257, "ImageLength", kTagTypeLong, kStockArea, kAlong, kPixelMax, 1, 3300, nullptr, 0},
    {258, "BitsPerSample", kTagTypeLong, kStockList, 0, 0, 0, 1, LIST(kBits)},
    {259, "Compression", kTagTypeLong, kStockList, 0, 0, 0, 1, LIST(kNone)},
    {262, "PhotoMetric", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kPhotometric)},
    {266, "FillOrder", kTagTypeLong, kStockList, 0, 0, 0, 1, LIST(kNone)},
    {275, "ScanOrientation", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOrientations)},
    {276, "DataOrientation", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOrientations)},
    {277, "SamplesPerPixel", kTagTypeLong, kStockList, 0, 0, 0, 1, LIST(kSamples)},
    {282, "XResolution", kTagTypeRational, kStockResolutions, 0, 0, 0, 300, nullptr, 0},
    {283, "YResolution", kTagTypeRational, kStockResolutions, 0, 0, 0, 300, nullptr, 0},
    {284, "PlanarConfiguration", kTagTypeLong, kStockList, 0, 0, 0, 1, LIST(kPlanar)},
    {286, "XPosition", kTagTypeLong, kStockArea, kAcross, kPixelMax, 1, 0, nullptr, 0},
    {287, "YPosition", kTagTypeLong, kStockArea, kAlong, kPixelMax, 1, 0, nullptr, 0},
    {292, "Group3Options", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {296, "Units", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kUnits)},
    {320, "ColorMap", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1280, "Dither", kTagTypeAscii, kStockDithers, 0, 0, 0, 0, nullptr, 0},
    {1281, "Contrast", kTagTypeLong, kStockRange, 0, 255, 1, 128, nullptr, 0},
    {1282, "Brightness", kTagTypeLong, kStockRange, 0, 255, 1, 128, nullptr, 0},
    {1283, "Feeder", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {1284, "MaxPages", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1285, "MaxTime", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1287, "Bufsize", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1288, "Bell", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {1290, "ScannerID", kTagTypeAscii, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1291, "PlatenLength", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1292, "KFactor", kTagTypeLong, kStockRange, 0, 255, 1, 4, nullptr, 0},
    {1293, "ScanAhead", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {1294, "PageSize", kTagTypeAscii, kStockPageSizes, 0, 0, 0, 0, nullptr, 0},
    {1298, "MoreSettings", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {1299, "YieldProc", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1300, "ScanType", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kScanTypes)},
    {1301, "ScanAheadPages", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1404, "ScanAheadMaxPages", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1536, "Configurations", kTagTypeAscii, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1537, "Config_1", kTagTypeAscii, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1538, "DefaultPageSize", kTagTypeAscii, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1680, "ExtendedDialog", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {1681, "PreviewCallback", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1690, "Window", kTagTypeLong, kStockRange, -3, 3, 1, 0, nullptr, 0},
    {1702, "ManualTimeout", kTagTypeLong, kStockRange, 0, 3600, 1, 0, nullptr, 0},  // seconds; 0: none
    {1707, "WindowCountBack", kTagTypeLong, kStockRange, 0, 3, 1, 0, nullptr, 0},
    {1708, "WindowCountFront", kTagTypeLong, kStockRange, 0, 3, 1, 1, nullptr, 0},
    {1709, "SubWindow", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {1711, "SubWindowCount", kTagTypeLong, kStockAny, 0, 0, 0, 1, nullptr, 0},
    {4159, "ColorReductMethod", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {5361, "NopageTimeout", kTagTypeLong, kStockRange, 0, 3600, 1, 0, nullptr, 0},  // seconds; 0: none
    {5363, "TwainScanMode", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {5371, "ModeLimit", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {5373, "PreviewResolution", kTagTypeRational, kStockResolutions, 0, 0, 0, 100, nullptr, 0},
    {5374, "UseOldAffects", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {5411, "PreviewMode", kTagTypeLong, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {5412, "ScanBitsPerPixel", kTagTypeLong, kStockList, 0, 0, 0, 1, LIST(kScanBits)},
};
// Standard tags without a number, found by name.
constexpr int32_t kFeedOrientations[] = {1, 2};  // 1 top edge first, 2 side edge first
constexpr int32_t kModes[] = {0, 1, 2, 3};       // black and white, halftone, gray, colour
// The number is 0 in these rows because they are looked up by name, and FindStockTag does not
// search this table. Names have to differ by more than case, as the lookup ignores it. The inch
// rows combine kStockAny with a rational type, which MakeStockChoices turns into a range from 0 to
// 2147483647 with default 0.
const StockTagDef kNamedStockTags[] = {
    {0, "Rescan", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {0, "PageOrientation", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOrientations)},
    {0, "FeedOrientation", kTagTypeLong, kStockList, 0, 0, 0, 1, LIST(kFeedOrientations)},
    {0, "TotalOrientation", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOrientations)},
    {0, "SnapCoords", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {0, "XPositionInch", kTagTypeRational, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {0, "YPositionInch", kTagTypeRational, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {0, "ImageWidthInch", kTagTypeRational, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {0, "ImageLengthInch", kTagTypeRational, kStockAny, 0, 0, 0, 0, nullptr, 0},
    {0, "Mode", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kModes)},
    {0, "BrightnessAuto", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {0, "BrightnessManual", kTagTypeLong, kStockRange, 0, 255, 1, 128, nullptr, 0},
    {0, "ContrastAuto", kTagTypeLong, kStockList, 0, 0, 0, 0, LIST(kOffOn)},
    {0, "ContrastManual", kTagTypeLong, kStockRange, 0, 255, 1, 128, nullptr, 0},
};
#undef LIST
}  // namespace

// Scans from the top and returns a pointer into static data, which callers must not free. For an
// unlisted number such as 1286 the result is null: StockTagName then builds "Tag1286", and
// GetChoiceList falls back to the base class.
const StockTagDef* FindStockTag(uint16_t number) {
    for (const auto& def : kStockTags)
        if (def.number == number) return &def;
    return nullptr;
}

// Ignores case, so "rescan" finds Rescan, and sees the unnumbered rows only: "Contrast" gives null
// although a numbered row has that name. The name must not be null, as _stricmp needs two strings.
const StockTagDef* FindNamedStockTag(const char* name) {
    for (const auto& def : kNamedStockTags)
        if (_stricmp(def.name, name) == 0) return &def;
    return nullptr;
}

}  // namespace orv::kit
