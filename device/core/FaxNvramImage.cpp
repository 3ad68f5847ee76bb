/*
 * Lays the fax settings out as the bytes of an NVM image. A FaxSettings begins with the fallbacks
 * of the key table, ParseFaxSetting turns the text of a setting into a number that can replace
 * one, and BuildFaxNvramImage writes the finished struct over a fresh image. An index means the
 * same setting in the key table, in FaxSettings::values and in the offset arithmetic, so the three
 * have to change together.
 */
#include "FaxNvramImage.h"

#include <cstring>
#include <string>

#include "ByteOrder.h"
#include "DecimalText.h"

namespace kestrel {

// Position decides where a value lands, so inserting or moving a key shifts every later setting in
// the image. A list shorter than kFaxValueCount would still compile and end in entries with null
// names.
const FaxKey kFaxValueKeys[kFaxValueCount] = {
    {"FAX_LOG_JOBS", 0}, {"RANSMIT_LEVEL", -9}, {"ENABLE_CEQ", 0}, {"DISABLE_V17TX_FILTER", 0},
    {"IMPEDANCE", 0}, {"DIAL_TIMEOUT", 59}, {"RECEIVE_THRESHOLD", -43}, {"DTMF_LOW_POWER_LEVEL", -4},
    {"DTMF_HIGH_POWER_LEVEL", -2}, {"POSITIVE_TWIST_CONTROL", 0}, {"NEGATIVE_TWIST_CONTROL", 0},
    {"ARA_EQM_BIAS", -1}, {"V34_PREEMPHASIS_FILTER", 15}, {"DIALTONE_TIMEOUT", 1000}, {"MAX_BUSY_CHECK", 1500},
    {"FLAG_DT_ON_LINE", 250}, {"ATV25_ON_LINE", 400}, {"PULSE_MAKE_TIME", 34}, {"PULSE_BREAK_TIME", 66},
    {"PULSE_DIAL_TYPE", 0}, {"PULSE_INTERDIGIT_DELAY", 850}, {"DIAL_WAIT_TIME", 1}, {"PAUSE_TIMEOUT", 2},
    {"DIGITAL_AGC_REFERENCE", 65280}, {"xxx_empty", 0}, {"PROGRESS_THRESHOLD", 0}, {"PROGRESS_THRESHU", 512},
    {"DIALTONE_THRESHOLD", 0}, {"ENABLE_DIAL_MODE", 0}, {"BIQUAD1_A3", 2242}, {"BIQUAD1_A2", 61052},
    {"BIQUAD1_A1", 2242}, {"BIQUAD1_B2", 51060}, {"BIQUAD1_B1", 29950}, {"BIQUAD2_A3", 2242},
    {"BIQUAD2_A2", 4484}, {"BIQUAD2_A1", 2242}, {"BIQUAD2_B2", 52559}, {"BIQUAD2_B1", 25749},
    {"LPFBK", 32450}, {"LPGAIN", 207}, {"THRESHU", 2176}, {"THRESHL", 1408}, {"DCCHARACTERISTIC", 1},
    {"BT_CYCLES", 3}, {"BT_MIN_ON_TIME", 40}, {"BT_MAX_ON_TIME", 62}, {"BT_MIN_OFF_TIME", 40},
    {"BT_MAX_OFF_TIME", 62}, {"CT_CYCLES", 4}, {"CT_MIN_ON_TIME", 18}, {"CT_MAX_ON_TIME", 32},
    {"CT_MIN_OFF_TIME", 40}, {"CT_MAX_OFF_TIME", 32}, {"FAX_OLD_COUNTRY", 0}, {"FAX_CALLER_ID_PATTERN", 5},
    {"FAX_MODEM_TYPE", 0}, {"FAX_DISABLE_2ND_JACK", 0}, {"FAX_AUTO_PRINT_T30_LOGS", 0}, {"FAX_DETECT_EOLS", 3},
    {"FAX_SEND_MAXSPEED", 0}, {"FAX_SEND_ALLOW_V34", 1}, {"FAX_SEND_ALLOW_V17", 1}, {"FAX_SEND_ALLOW_V27", 1},
    {"FAX_SEND_ALLOW_V29", 1}, {"FAX_RECEIVE_MAXSPEED", 0}, {"FAX_RECEIVE_ALLOW_V34", 1},
    {"FAX_RECEIVE_ALLOW_V17", 1}, {"FAX_RECEIVE_ALLOW_V27", 1}, {"FAX_RECEIVE_ALLOW_V29", 1},
    {"FAX_DEBUG_LEVEL", 0}, {"FAX_DEBUG_MASK", 0},
};

const char* const kFaxWordKeys[kFaxWordCount] = {"Entries_wroted",       "Entries_used",
                                                 "FAX_PHBK_OFFSET_ADDR", "ONETOUCH_OFFSET_ADDR",
                                                 "GROUP_DIAL_OFFSET_ADDR", "BLOCK_FAX_OFFSET_ADDR"};

// `values` has no initialiser in the struct, so without this loop its numbers would be
// indeterminate.
FaxSettings::FaxSettings() {
    for (unsigned i = 0; i < kFaxValueCount; ++i) values[i] = kFaxValueKeys[i].fallback;
}

bool ParseFaxSetting(const char* text, uint32_t length, int32_t& value) {
    if (!text) return false;
    // The text may lack a terminator, so at most `length` bytes are copied into a string that has
    // one before the parser runs.
    const std::string bounded(text, strnlen(text, length));
    const char* end = nullptr;
    const int32_t parsed = orv::text::ParseInt32(bounded.c_str(), &end);
    // An `end` still at the start means no number was read; `value` is left alone, so a fallback
    // already in it survives.
    if (end == bounded.c_str()) return false;
    value = parsed;
    return true;
}

namespace {
constexpr uint32_t kFaxUseOffset = 604;
constexpr uint32_t kFaxFilledFrom = 512, kFaxFilledTo = 616;  // 0xFF but the use byte
constexpr uint32_t kFaxValue0 = 1200;
constexpr uint32_t kFaxWords = 1204;
constexpr uint32_t kFaxDelay = 1216;
constexpr uint32_t kFaxValues1 = 1280;   // values 1 to 69
constexpr uint32_t kFaxValues70 = 1784;  // values 70 and 71
}  // namespace

NvmImage BuildFaxNvramImage(const FaxSettings& settings, const NvmDate& date, const uint8_t* text) {
    NvmImage image = FreshNvmImage();
    StoreNvmDate(&image[nvm7::kDate], date, false);
    std::memcpy(&image[nvm7::kText], text, nvm7::kTextBytes);
    // Has to come before the use byte is stored: 604 lies within 512 to 615 and would be
    // overwritten with 0xFF.
    std::memset(&image[kFaxFilledFrom], 0xFF, kFaxFilledTo - kFaxFilledFrom);
    image[kFaxUseOffset] = settings.use;
    StoreLe32(&image[kFaxValue0], uint32_t(settings.values[0]));
    // The six words take 1204 to 1215 and end right before the delay byte.
    for (unsigned i = 0; i < kFaxWordCount; ++i) StoreLe16(&image[kFaxWords + 2 * i], settings.words[i]);
    // Only the low byte is kept: 300 would be stored as 44.
    image[kFaxDelay] = uint8_t(settings.delayMinute);
    // Value 1 goes to 1280 and value 69 to 1552. The cast keeps negative settings in two's
    // complement, so -9 becomes F7 FF FF FF.
    for (unsigned i = 1; i <= 69; ++i) StoreLe32(&image[kFaxValues1 + 4 * (i - 1)], uint32_t(settings.values[i]));
    for (unsigned i = 70; i <= 71; ++i) StoreLe32(&image[kFaxValues70 + 4 * (i - 70)], uint32_t(settings.values[i]));
    return image;
}

}  // namespace kestrel
