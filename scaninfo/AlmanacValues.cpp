// get_value and get_string: the switches and parameters each processing step
// asks for, read at Init or live from the driver.
#include <algorithm>
#include <cstring>

#include "Almanac.h"
#include "AlmanacTags.h"
#include "HostCore.h"
#include "InfoLog.h"
#include "TagReaders.h"
#include "WindowValues.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/KelvoCore.h"

namespace orv {

namespace {

using namespace almanac_tags;
using tags::TagGetLong;

constexpr int32_t kEdgeOff = 0x30001;        // level 3 with the switch bit, as the driver reports "off"
constexpr int32_t kEdgeLevelMin = 1;
constexpr int32_t kEdgeLevelMax = 5;
// A level above 5 falls back to 3 rather than to the nearest allowed level.
constexpr int32_t kEdgeLevelOverMax = 3;
constexpr int32_t kPageTypeLimitUnknown = 7;
constexpr int32_t kPageTypeSmallLimit = 3;   // limits up to this switch the low bit on
constexpr int32_t kTextEnhanceMin = 1;
constexpr int32_t kTextEnhanceMax = 255;
// Laid out like the normal answer of get_text_enhance_param: 0x80, or 128, in the high word for
// contrast and again in the low word for brightness.
constexpr int32_t kNoSdkDriver2 = 0x800080;  // key 13 without IOrvSDKDriverC2: mid brightness and contrast
constexpr int32_t kBarcodeCountMin = 1;
constexpr int32_t kBarcodeCountMax = 4;
constexpr int32_t kDefaultJpegQuality = 75;
constexpr int32_t kPageTypeWindow = 2;       // the window that holds the page-type detection settings
constexpr int32_t kCustomGammaOn = 1;
// The order is a contract with get_string, which finds a table as key minus AS_GAMMA_1387. Row 0
// is therefore tag 1387, and rows 1 to 3 are tags 1384 to 1386.
constexpr uint16_t kGammaTags[4] = {kGammaTable1387, kGammaTable1384, kGammaTable1385, kGammaTable1386};

// The check-digit rule of two barcode families: 0 → 0, 2 → 131, other → 3.
int32_t CheckRule(int32_t value) {
    // 131 is 0x83, the plain answer 3 with bit 7 added. None of these bits collide with 8 and 32,
    // so keys 33 and 35 can OR the result into their switches.
    if (value == 0) return 0;
    return value == 2 ? 131 : 3;
}

struct OptionBit {
    uint16_t tag;
    int32_t bit;
};

// A bit is set only when its tag reads exactly 1; any other value counts as off. With the pairs
// {5343, 4} and {5344, 8} both at 1 the result is 12.
int32_t OptionBits(IUnknown* driver, std::initializer_list<OptionBit> bits) {
    int32_t value = 0;
    for (const OptionBit& b : bits)
        if (TagGetLong(driver, b.tag) == 1) value |= b.bit;
    return value;
}

// Selects a feeder-side TAG_WINDOW for a few reads and puts the previous one back.
class FeederWindowScope {
public:
    // The previous window is read before the new one is set; in the reverse order the destructor
    // would put back the window just chosen. Without the Driver2 interface nothing is read or
    // changed.
    FeederWindowScope(IUnknown* driver, int32_t window) : m_driver2(driver) {
        if (!m_driver2) return;
        m_previous = TagGetLong(driver, isis::TAG_WINDOW);
        m_rc = tags::TagSetFeederWindow(m_driver2.get(), window);
    }
    // Runs on every way out of the block, including a throw from a tag read, and restores even
    // when selecting the new window returned an error.
    ~FeederWindowScope() {
        if (m_driver2) tags::TagSetFeederWindow(m_driver2.get(), m_previous);
    }
    // A copy would restore the window a second time, possibly after other code had selected
    // another one.
    FeederWindowScope(const FeederWindowScope&) = delete;
    FeederWindowScope& operator=(const FeederWindowScope&) = delete;

    // False both when the interface is missing and when the selection failed; result() tells them
    // apart by giving kBadArgument for the first and the driver call's code for the second.
    bool ok() const { return m_driver2 && m_rc == 0; }
    int result() const { return m_driver2 ? m_rc : isis::kBadArgument; }

private:
    tags::Driver2 m_driver2;
    int32_t m_previous = 0;
    int m_rc = 0;
};

}  // namespace

// An unknown side, a key outside 0 to AV_LAST_KEY and a failed read all answer 0, which is also a
// normal value for many keys. The caller can't tell these apart from the result.
int32_t STDMETHODCALLTYPE CAlmanac::get_value(int32_t which, int32_t key) {
    if (which == ALMANAC_SCANNER) {
        LogTrace("get_value(SCANNER) so return 0.");
        return 0;
    }
    // Rejected quietly, while the scanner side above leaves a trace line.
    if (which != ALMANAC_APP || key < 0 || key > AV_LAST_KEY) return 0;
    try {
        return value_of(key);
    } catch (int code) {
        LogError("CAlmanac::get_value() throw err %d", code);
        return 0;
    } catch (...) {
        // Nothing thrown crosses the interface: no memory for a value's answer.
        LogError("CAlmanac::get_value() throw err %d", isis::kOutOfMemory);
        return 0;
    }
}

// Works in three stages. The first keys need only this object's own fields, the next are read from
// the driver on each call, and the last come from the stored window data and need m_app and
// m_current. Keeping this order lets the first two groups answer while no window is current.
int32_t CAlmanac::value_of(int32_t key) {
    switch (key) {
    case AV_WINDOW_COUNT: return m_windowCount;
    case AV_CURRENT_WINDOW: return m_currentWindow;
    case AV_WINDOWS_NOT_READ: return m_windowsRead ? 0 : 1;
    default: break;
    }
    IUnknown* driver = m_driver;
    switch (key) {
    // From here on a changed driver setting shows up at the next query, whereas the stored keys
    // further down keep the value they were filled with.
    case AV_DITHER: return values::Dither(driver);
    case AV_EDGE: return get_edge();
    case AV_PAGE_TYPE_PARAM: return get_detect_page_type_param();
    case AV_CUSTOM_GAMMA: return get_custom_gamma();
    case AV_TEXT_ENHANCE_PARAM: return get_text_enhance_param();
    case AV_BARCODE_AREA_ON: return get_barcode_area();
    case AV_BARCODE_ORIENTATION: return get_barcode_orientation();
    case AV_BARCODE_COUNT: return get_barcode_count();
    case AV_BARCODE_OPTION_28:
    case AV_BARCODE_OPTION_29:
    case AV_BARCODE_OPTION_30:
    case AV_BARCODE_OPTION_31:
    case AV_BARCODE_OPTION_32:
    case AV_BARCODE_OPTION_33:
    case AV_BARCODE_OPTION_35: return get_barcode_option(key);
    case AV_PAGE_TYPE_BINARY_MODE: return get_detect_page_type_binary_mode();
    // The last argument is the default handed to the tag read: 75 for JPEG quality, 0 for the
    // other keys that go through get_tag_value.
    case AV_JPEG_QUALITY: return get_tag_value("get_jpeg_quality", kJpegQuality, kDefaultJpegQuality);
    case AV_BACKGROUND_SMOOTHING: return get_tag_value("get_background_smoothing", kBackgroundSmoothing, 0);
    case AV_NOTCH_ERASE: return get_tag_value("get_notch_erase", kNotchErase, 0);
    case AV_DOT_ERASE: return get_tag_value("get_dot_erase", kDotErase, 0);
    case AV_BINARY_FILTER_LEVEL: return get_tag_value("get_binary_filter_level", kBinaryFilterLevel, 0);
    case AV_PAGE_TYPE_PARAM2: return get_page_type_param2();
    case AV_AUTO_RESOLUTION: return get_tag_value("get_auto_resolution", isis::TAG_AUTO_RESOLUTION, 0);
    default: break;
    }
    // The rest come from what Init read for the current window.
    if (!m_app || !m_current) return 0;
    const WindowOptions& o = *m_current;
    const WindowSettings& s = *m_app;
    switch (key) {
    case AV_REDUCE_MOIRE: return o.reduce_moire;
    case AV_ERASE_BACK_PAGE: return o.erase_back_page;
    case AV_DETECT_PAGE_TYPE: return o.detect_page_type;
    case AV_REMOVE_LAMP: return o.remove_lamp;
    case AV_AUTO_SIZE: return o.auto_size;
    case AV_DELETE_HOLE: return o.delete_hole;
    case AV_DESKEW: return o.deskew;
    case AV_TEXT_ENHANCED: return s.text_enhanced;
    case AV_REMOVE_BORDER: return o.remove_border;
    case AV_DROP_OUT: return s.drop_out;
    case AV_ENHANCE_COLOR: return s.enhance_color;
    case AV_ORIENTATION: return o.orientation;
    case AV_BARCODE: return o.barcode;
    case AV_BARCODE_TYPE: return o.barcode_type;
    case AV_COMPRESSION_JPEG: return s.compression_jpeg;
    default: return 0;  // 0, 27, 34, 36 to 40, 43
    }
}

// Packs the level into the high word and the switch into bit 0, so an enabled edge at level 4
// gives 0x40001.
int32_t CAlmanac::get_edge() {
    LogTrace("CAlmanac::get_edge() start");
    int32_t value = kEdgeOff;
    if (TagGetLong(m_driver, kEdge) != 0) {
        int32_t level = TagGetLong(m_driver, kEdgeLevel);
        // The two ends are treated differently: 0 or a negative level becomes 1, but 9 becomes 3,
        // giving 0x30001.
        if (level < kEdgeLevelMin) level = kEdgeLevelMin;
        if (level > kEdgeLevelMax) level = kEdgeLevelOverMax;
        value = level << 16 | 1;
    }
    LogTrace("CAlmanac::get_edge() end 0x%x", value);
    return value;
}

// Bits 24 to 31 hold the parameter, bits 16 to 23 the limit setting, and bit 0 tells whether the
// tag's upper limit is 3 or less. Parameter 2, setting 1 and an upper limit of 3 give 0x02010001.
int32_t CAlmanac::get_detect_page_type_param() {
    LogTrace("CAlmanac::get_detect_page_type_param() start");
    // The masks keep a wide value out of the neighbouring byte; 0x105 counts as 5.
    int32_t value = (TagGetLong(m_driver, kPageTypeParam) & 0xFF) << 24 | (TagGetLong(m_driver, kPageTypeLimit) & 0xFF) << 16;
    int32_t limit = kPageTypeLimitUnknown;
    if (!tags::TagGetLimit(m_driver, kPageTypeLimit, &limit)) limit = kPageTypeLimitUnknown;
    if (limit <= kPageTypeSmallLimit) value |= 1;
    LogTrace("CAlmanac::get_detect_page_type_param() end 0x%x", value);
    return value;
}

// Besides answering 0 or 1, this loads the four gamma tables into the current window. get_string
// returns those tables without reading the driver, so a caller who wants fresh ones has to ask for
// this key first.
int32_t CAlmanac::get_custom_gamma() {
    LogTrace("CAlmanac::get_custom_gamma() start");
    int32_t value = 0;
    // Any gamma mode other than 1 answers 0 and leaves the stored tables as they were.
    if (m_current && TagGetLong(m_driver, isis::TAG_GAMMA) == kCustomGammaOn) {
        // The driver is asked once per table byte, with the byte's position as the index, and only
        // the low 8 bits of each answer are kept.
        for (int table = 0; table < 4; ++table)
            for (int i = 0; i < kGammaTableBytes; ++i)
                m_current->gamma[table][i] = static_cast<uint8_t>(TagGetLong(m_driver, kGammaTags[table], static_cast<uint16_t>(i)));
        value = 1;
    }
    LogTrace("CAlmanac::get_custom_gamma() end 0x%x", value);
    return value;
}

// Contrast goes in the high word and brightness in the low word: contrast 100 with brightness 128
// gives 0x640080. With page-type detection on, both are read from window 2 instead of the window
// selected at the time.
int32_t CAlmanac::get_text_enhance_param() {
    LogTrace("CAlmanac::get_text_enhance_param() start");
    const bool pageType = m_current && m_current->detect_page_type != 0;
    if (pageType) {
        // Checked up front because FeederWindowScope does nothing without this interface, and the
        // read would then return another window's values.
        tags::Driver2 probe(m_driver);
        if (!probe) return kNoSdkDriver2;
    }
    // Shared by both paths so they clamp and pack alike. The range 1 to 255 keeps each value
    // within its own half: 0 becomes 1 and 300 becomes 255.
    auto read = [this]() {
        const int32_t brightness = std::clamp(TagGetLong(m_driver, isis::TAG_TEXT_ENHANCE_BRIGHTNESS), kTextEnhanceMin, kTextEnhanceMax);
        const int32_t contrast = std::clamp(TagGetLong(m_driver, isis::TAG_TEXT_ENHANCE_CONTRAST), kTextEnhanceMin, kTextEnhanceMax);
        LogTrace("brightness is %d, contrast is %d", brightness, contrast);
        return contrast << 16 | brightness;
    };
    int32_t value;
    if (pageType) {
        // The braces set how long window 2 stays selected: the read happens inside them, and the
        // previous window is back before the end trace.
        FeederWindowScope window(m_driver, kPageTypeWindow);
        value = read();
    } else {
        value = read();
    }
    LogTrace("CAlmanac::get_text_enhance_param() end 0x%x", value);
    return value;
}

// The tag's value is passed on unchanged, not reduced to 0 or 1.
int32_t CAlmanac::get_barcode_area() {
    LogTrace("CAlmanac::get_barcode_area() start");
    const int32_t value = TagGetLong(m_driver, kBarcodeAreaOn);
    LogTrace("CAlmanac::get_barcode_area() end 0x%x", value);
    return value;
}

// Joins the tag's list of directions into bits: 1 alone gives 1, 1 and 2 together give 3, and
// repeats change nothing. An empty list gives 0.
int32_t CAlmanac::get_barcode_orientation() {
    LogTrace("CAlmanac::get_barcode_orientation() start");
    int32_t value = 0;
    const int32_t count = tags::TagGetLengthEx(m_driver, kBarcodeOrientation);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t direction = TagGetLong(m_driver, kBarcodeOrientation, static_cast<uint16_t>(i));
        // Other values are dropped, since ORing in a 3, for example, would look like both
        // directions.
        if (direction == 1 || direction == 2) value |= direction;
    }
    LogTrace("CAlmanac::get_barcode_orientation() end 0x%x", value);
    return value;
}

// The answer stays within 1 to 4, so a tag value of 0 gives 1 and 9 gives 4.
int32_t CAlmanac::get_barcode_count() {
    LogTrace("CAlmanac::get_barcode_count() start");
    const int32_t value = std::clamp(TagGetLong(m_driver, kBarcodeCount), kBarcodeCountMin, kBarcodeCountMax);
    LogTrace("CAlmanac::get_barcode_count() end 0x%x", value);
    return value;
}

int32_t CAlmanac::get_barcode_option(int32_t key) {
    LogTrace("CAlmanac::get_barcode_option(%d) start", key);
    IUnknown* d = m_driver;
    int32_t value = 0;
    switch (key) {
    case AV_BARCODE_OPTION_28:
    // Both keys read the same tag and so follow the same rule.
    case AV_BARCODE_OPTION_29: value = CheckRule(TagGetLong(d, kBarcodeCheck5366)); break;
    case AV_BARCODE_OPTION_30:
        value = OptionBits(d, {{kBarcodeOpt5357, 4}, {kBarcodeOpt5358, 8}, {kBarcodeOpt5359, 16}});
        // This bit comes from the stored barcode type of the current window, while the three
        // switches above are read live. With tag 5357 on and the type bit set, the value is 4 + 64
        // = 68.
        if (m_current && (m_current->barcode_type & 0x1000)) value |= 64;
        break;
    case AV_BARCODE_OPTION_31: value = OptionBits(d, {{kBarcodeOpt5343, 4}, {kBarcodeOpt5344, 8}}); break;
    case AV_BARCODE_OPTION_32: {
        value = OptionBits(d, {{kBarcodeOpt5352, 4}, {kBarcodeOpt5353, 8}, {kBarcodeOpt5355, 16}});
        // Tag 5354 is handled apart from the switches because its 0 also sets bits: 0 gives
        // 0x40000, 1 gives 0x70000, and any other value adds nothing.
        const int32_t mode = TagGetLong(d, kBarcodeOpt5354);
        if (mode == 0) value |= 0x40000;
        if (mode == 1) value |= 0x70000;
        break;
    }
    case AV_BARCODE_OPTION_33:
        // With tag 5348 on, tag 5349 off and a check value of 2, this gives 8 | 131 = 139.
        value = OptionBits(d, {{kBarcodeOpt5348, 8}, {kBarcodeOpt5349, 32}}) | CheckRule(TagGetLong(d, kBarcodeCheck5365));
        break;
    case AV_BARCODE_OPTION_35:
        // Same bit layout as key 33 with two switches of its own, but the check rule comes from
        // the same tag, 5365, so changing it affects both keys.
        value = OptionBits(d, {{kBarcodeOpt5346, 8}, {kBarcodeOpt5347, 32}}) | CheckRule(TagGetLong(d, kBarcodeCheck5365));
        break;
    default: break;
    }
    LogTrace("CAlmanac::get_barcode_option() end 0x%x", value);
    return value;
}

// The source is chosen on each call. Both helpers use the same codes, though the old one never
// gives 3.
int32_t CAlmanac::get_detect_page_type_binary_mode() {
    LogTrace("CAlmanac::get_detect_page_type_binary_mode() start");
    const int32_t value =
        hostcore::Loaded() ? get_detect_page_type_binary_mode_new() : get_detect_page_type_binary_mode_old();
    LogTrace("CAlmanac::get_detect_page_type_binary_mode() end 0x%x", value);
    return value;
}

// The answer is 0 when either parameter can't be read, when the feature is off or when the mode
// isn't listed. The mode is only requested once the feature is known to be on.
int32_t CAlmanac::get_detect_page_type_binary_mode_new() {
    LogTrace("CAlmanac::get_detect_page_type_binary_mode_new() start");
    int32_t value = 0;
    int32_t feature = 0;
    int32_t mode = 0;
    if (hostcore::ParGet(kelvo::kParFeatureSwitch, &feature) && feature != 0 &&
        hostcore::ParGet(kelvo::kParBinaryMode, &mode)) {
        // The codes don't follow the order of the modes: 11 gives 3 while 15 gives 2.
        switch (mode) {
        case 2: value = 1; break;
        case 11: value = 3; break;
        case 15: value = 2; break;
        default: value = 0; break;
        }
    }
    LogTrace("CAlmanac::get_detect_page_type_binary_mode_new() end 0x%x", value);
    return value;
}

// Derives the mode from two settings of window 2. Dither is tested first, so it wins with 1 when
// text enhancement is on as well; with neither at 1 the answer is 0.
int32_t CAlmanac::get_detect_page_type_binary_mode_old() {
    LogTrace("CAlmanac::get_detect_page_type_binary_mode_old() start");
    int32_t value = 0;
    FeederWindowScope window(m_driver, kPageTypeWindow);
    // Without window 2 selected the reads would describe some other window, so the failure is
    // logged and the answer stays 0.
    if (!window.ok()) {
        LogError("error %d %s %d", window.result(), __FILE_NAME__, __LINE__);
    } else if (values::Dither(m_driver) == 1) {
        value = 1;
    } else if (values::TextEnhanced(m_driver) == 1) {
        value = 2;
    }
    LogTrace("CAlmanac::get_detect_page_type_binary_mode_old() end 0x%x", value);
    return value;
}

// The name serves only the trace lines; the tag and the default decide the result.
int32_t CAlmanac::get_tag_value(const char* name, uint16_t tag, int32_t def) {
    LogTrace("CAlmanac::%s() start", name);
    const int32_t value = TagGetLong(m_driver, tag, 0, def);
    LogTrace("CAlmanac::%s() end 0x%x", name, value);
    return value;
}

// Places two bytes as get_detect_page_type_param does but leaves the low word at 0: a high tag of
// 1 and a low tag of 2 give 0x01020000.
int32_t CAlmanac::get_page_type_param2() {
    LogTrace("CAlmanac::get_detect_page_type_param2() start");
    const int32_t value =
        (TagGetLong(m_driver, kPageTypeParam2High) & 0xFF) << 24 | (TagGetLong(m_driver, kPageTypeParam2Low) & 0xFF) << 16;
    LogTrace("CAlmanac::get_detect_page_type_param2() end 0x%x", value);
    return value;
}

// The side is ignored. Null stands for an unknown key, a gamma key with no current window, or a
// failed read.
const uint8_t* STDMETHODCALLTYPE CAlmanac::get_string(int32_t, int32_t key) {
    try {
        switch (key) {
        case AS_GAMMA_1387:
        case AS_GAMMA_1384:
        case AS_GAMMA_1385:
        // The subtraction works only while the four gamma keys are consecutive and in the order of
        // kGammaTags.
        case AS_GAMMA_1386: return m_current ? m_current->gamma[key - AS_GAMMA_1387] : nullptr;
        case AS_BARCODE_AREA:
            // All four values are read again on each call into the same member, so a pointer from
            // an earlier call shows the new area too. If a read throws partway, the caller gets
            // null although some fields have already changed.
            m_barcodeArea.x = TagGetLong(m_driver, kBarcodeAreaX);
            m_barcodeArea.y = TagGetLong(m_driver, kBarcodeAreaY);
            m_barcodeArea.x_end = TagGetLong(m_driver, kBarcodeAreaXEnd);
            m_barcodeArea.y_end = TagGetLong(m_driver, kBarcodeAreaYEnd);
            return reinterpret_cast<const uint8_t*>(&m_barcodeArea);
        default: return nullptr;
        }
    } catch (int code) {
        LogError("CAlmanac::get_string() throw err %d", code);
        return nullptr;
    } catch (...) {
        // As in get_value, anything thrown that isn't an int is logged under the out-of-memory
        // code.
        LogError("CAlmanac::get_string() throw err %d", isis::kOutOfMemory);
        return nullptr;
    }
}

}  // namespace orv
