/*
 * Turns raw driver tags into the small codes the scan information uses. Nothing is kept between
 * calls: tags are read afresh through the feeder-side readers, and a tag that cannot be read
 * counts as 0. Two values have other sources: the page type comes from the host core when that is
 * loaded, and dithering is judged by comparing a name with a translated word.
 */
#include "WindowValues.h"

#include <algorithm>
#include <cstring>

#include "AlmanacTags.h"
#include "HostCore.h"
#include "InfoLog.h"
#include "TagReaders.h"
#include "orv/KelvoCore.h"
#include "orv/OrvSDKDriver.h"

namespace orv::values {

namespace {

using namespace almanac_tags;
using tags::TagGetLong;

constexpr int32_t kEraseLevelMin = 1;
constexpr int32_t kEraseLevelMax = 7;
constexpr int32_t kEraseOff = 0x10000;  // level 1, off
// All 32 bits set, so one such symbology in the list makes the whole result -1 whatever else is
// listed.
constexpr int32_t kAllBarcodeTypes = -1;
constexpr int kTranslateChars = 128;
constexpr char kNoDither[] = "None";

struct TypeBit {
    int32_t symbology;
    int32_t bit;
};
// Barcode symbologies as the driver lists them, and the bit each sets.
constexpr TypeBit kBarcodeTypeBits[] = {
    {1, 0x1},    {2, 0x2},     {3, 0x4},     {28, 0x4},    {4, 0x8},     {12, 0x10},   {27, 0x10},
    {13, 0x20},  {15, 0x40},   {18, 0x80},   {21, 0x100},  {22, 0x200},  {23, kAllBarcodeTypes},
    {31, 0x4000}, {38, 0x8000}, {40, 0x2000},
};

int32_t OneTwoThree(int32_t value) { return value >= 1 && value <= 3 ? value : 0; }

// Gives 0 unless the feature switch reads as non-zero and the page type can be read too; page
// types 5, 6 and 7 then become 1, 2 and 3.
int32_t DetectPageTypeNew() {
    LogTrace("CAlmanac::get_detect_page_type_new() start");
    int32_t value = 0;
    int32_t feature = 0;
    if (hostcore::ParGet(kelvo::kParFeatureSwitch, &feature) && feature != 0) {
        int32_t pageType = 0;
        if (hostcore::ParGet(kelvo::kParPageType, &pageType)) {
            switch (pageType) {
            case 5: value = 1; break;
            case 6: value = 2; break;
            case 7: value = 3; break;
            default: value = 0; break;
            }
        }
    }
    LogTrace("CAlmanac::get_detect_page_type_new() end 0x%x", value);
    return value;
}

// The tag only tells on from off here, so this path never gives the 2 or 3 that the host core path
// can.
int32_t DetectPageTypeOld(IUnknown* driver) {
    LogTrace("CAlmanac::get_detect_page_type_old() start");
    const int32_t value = TagGetLong(driver, isis::TAG_DETECTPAGETYPE) != 0 ? 1 : 0;
    LogTrace("CAlmanac::get_detect_page_type_old() end 0x%x", value);
    return value;
}

}  // namespace

int32_t EraseBackPage(IUnknown* driver) {
    LogTrace("CAlmanac::get_erase_back_page() start");
    int32_t value = kEraseOff;
    if (TagGetLong(driver, kEraseBackPage) != 0) {
        // A level of 0, which is also what a failed read gives, is raised to 1, and a 9 is lowered
        // to 7.
        const int32_t level = std::clamp(TagGetLong(driver, kEraseBackPageLevel), kEraseLevelMin, kEraseLevelMax);
        // Level 3 gives 0x30001. MergedSwitches::take keeps only the low 16 bits, so the level in
        // the high half never counts as on by itself.
        value = level << 16 | 1;
    }
    LogTrace("CAlmanac::get_erase_back_page() end 0x%x", value);
    return value;
}

int32_t ReduceMoire(IUnknown* driver) {
    LogTrace("CAlmanac::get_reduce_moire() start");
    int32_t value = 0;
    // The numbers change meaning on the way: 3 becomes 1, which ApplyScanDepthAndResolution raises
    // to at least 600 dpi, and 2 stays 2, which needs at least 300.
    switch (TagGetLong(driver, isis::TAG_FILTER_MOIRE)) {
    case 2: value = 2; break;
    case 3: value = 1; break;
    default: value = 0; break;
    }
    LogTrace("CAlmanac::get_reduce_moire() end 0x%x", value);
    return value;
}

int32_t DetectPageType(IUnknown* driver) {
    LogTrace("CAlmanac::get_detect_page_type() start");
    // Once the host core is loaded its answer stands, even a 0; the tag is not asked as a second
    // source.
    const int32_t value = hostcore::Loaded() ? DetectPageTypeNew() : DetectPageTypeOld(driver);
    LogTrace("CAlmanac::get_detect_page_type() end 0x%x", value);
    return value;
}

int32_t Orientation(IUnknown* driver) {
    LogTrace("CAlmanac::get_orientation() start");
    int32_t value = 0;
    // Automatic orientation wins, and the fixed one is then not read at all.
    if (TagGetLong(driver, kAutoOrientation) != 0) {
        value = 4;
    } else {
        // The tag counts the quarter turns the other way round from WindowOptions: 2 becomes 3
        // (270 degrees), 3 becomes 2 (180) and 4 becomes 1 (90).
        switch (TagGetLong(driver, isis::TAG_DATAORIENTATION)) {
        case 2: value = 3; break;
        case 3: value = 2; break;
        case 4: value = 1; break;
        default: value = 0; break;
        }
    }
    LogTrace("CAlmanac::get_orientation() end 0x%x", value);
    return value;
}

int32_t Deskew(IUnknown* driver) {
    LogTrace("CAlmanac::get_deskew() start");
    int32_t value = 0;
    // The second method counts only while deskew is on; its tag alone leaves the value 0.
    if (TagGetLong(driver, isis::TAG_FILTER_DESKEW) != 0) value = TagGetLong(driver, kDeskewSecondMethod) != 0 ? 2 : 1;
    LogTrace("CAlmanac::get_deskew() end 0x%x", value);
    return value;
}

int32_t Switch(IUnknown* driver, uint16_t tag) { return TagGetLong(driver, tag) != 0 ? 1 : 0; }

// Some symbologies share a bit, 3 with 28 and 12 with 27, so a bit cannot always be traced back to
// one symbology.
int32_t BarcodeTypeBit(int32_t symbology) {
    for (const TypeBit& entry : kBarcodeTypeBits)
        if (entry.symbology == symbology) return entry.bit;
    return 0;
}

int32_t BarcodeType(IUnknown* driver) {
    LogTrace("CAlmanac::get_barcode_type() start");
    int32_t bits = 0;
    const int32_t count = tags::TagGetLengthEx(driver, kBarcodeType);
    // Listed values 1, 3 and 28 give 0x1 | 0x4 | 0x4 = 0x5. TagGetLengthEx allows at most 65536
    // values, so the last index, 65535, still fits the 16-bit cast.
    for (int32_t i = 0; i < count; ++i) bits |= BarcodeTypeBit(TagGetLong(driver, kBarcodeType, static_cast<uint16_t>(i)));
    LogTrace("CAlmanac::get_barcode_type() end 0x%x", bits);
    return bits;
}

int32_t DropOut(IUnknown* driver) { return OneTwoThree(TagGetLong(driver, isis::TAG_DROPOUT)); }

int32_t EnhanceColor(IUnknown* driver) { return OneTwoThree(TagGetLong(driver, isis::TAG_COLOR_ENHANCE)); }

int32_t TextEnhanced(IUnknown* driver) {
    LogTrace("CAlmanac::get_text_enhanced() start");
    int32_t value = 0;
    if (TagGetLong(driver, isis::TAG_TEXT_ENHANCE) != 0) {
        const int32_t mode = TagGetLong(driver, isis::TAG_TEXT_ENHANCE_MODE);
        // Standard, simple and unknown modes give the same 0 as enhancement switched off; only the
        // trace tells them apart.
        switch (mode) {
        case 1: LogTrace("type is advanced"); value = 2; break;
        case 3: LogTrace("type is sharp"); value = 1; break;
        case 4: LogTrace("type is smooth"); value = 1; break;
        case 0: LogTrace("type is standard"); value = 0; break;
        case 2: LogTrace("type is simple"); value = 0; break;
        default: LogTrace("type is %d", mode); value = 0; break;
        }
    }
    LogTrace("CAlmanac::get_text_enhanced() end 0x%x", value);
    return value;
}

int32_t Dither(IUnknown* driver) {
    LogTrace("CAlmanac::get_dither() start");
    // This can throw kOutOfMemory, which passes on to the caller; no interface is held yet, so
    // nothing needs releasing.
    const std::string name = tags::TagGetAscii(driver);
    int32_t value = 0;
    void* out = nullptr;
    const HRESULT hr = driver ? driver->QueryInterface(IID_IOrvCommonInformation, &out) : E_POINTER;
    if (FAILED(hr) || !out) {
        // Without the translator there is nothing to compare the name with, so the value stays 0
        // whatever the driver answered.
        LogError("m_pDriver->QueryInterface error 0x%x, %s, %d", static_cast<unsigned>(hr), __FILE_NAME__, __LINE__);
    } else {
        auto* info = static_cast<IOrvCommonInformation*>(out);
        char none[kTranslateChars] = {};
        memcpy(none, kNoDither, sizeof(kNoDither));
        // The buffer goes in holding "None" and is compared afterwards as the translated word, so
        // the driver's name has to match the translation and not the English text.
        info->TranslateText(none, kTranslateChars);
        // Ends the text even if the translation filled all 128 characters; the comparison below
        // reads up to the first zero.
        none[kTranslateChars - 1] = '\0';
        info->Release();
        value = name != none ? 1 : 0;
    }
    LogTrace("CAlmanac::get_dither() end %d", value);
    return value;
}

}  // namespace orv::values
