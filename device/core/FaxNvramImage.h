// Model 12's fax NVRAM image: the family's fresh NVM image with the fax part's
// settings, all little-endian (unlike the unit's other NVM values). The
// settings come from the defaults file's keys; each value text is read here.
#pragma once

#include <cstdint>

#include "Model7Nvm.h"

namespace kestrel {

constexpr const char* kFaxDefaultsFile = "c:\\TarvoInitNVRam.ini";
constexpr const char* kFaxSection = "TarvoNVRamDefault";
constexpr const char* kFaxDelaySection = "Tarvo NVRam";
constexpr const char* kFaxDelayHourKey = "Delay_Hour";
constexpr const char* kFaxDelayMinuteKey = "Delay_min";
constexpr const char* kFaxUseKey = "TarvoUse_0x25C";

constexpr unsigned kFaxValueCount = 72;
constexpr unsigned kFaxWordCount = 6;

struct FaxKey {
    const char* name;
    int32_t fallback;
};
// The 72 fax values in image order, with the default of a missing key.
extern const FaxKey kFaxValueKeys[kFaxValueCount];
// The six 16-bit values at 1204 (default 0).
extern const char* const kFaxWordKeys[kFaxWordCount];

struct FaxSettings {
    int32_t values[kFaxValueCount];
    uint16_t words[kFaxWordCount] = {};
    uint8_t use = 0;          // byte 604
    int32_t delayHour = 0;    // read, but the image has no place for it
    int32_t delayMinute = 0;  // byte 1216
    FaxSettings();            // every value at its default
};

// A setting's text as the defaults file gives it (at most `length` bytes,
// not necessarily terminated): a decimal number with an optional sign; false
// for a text without digits, which keeps the default.
bool ParseFaxSetting(const char* text, uint32_t length, int32_t& value);

NvmImage BuildFaxNvramImage(const FaxSettings& settings, const NvmDate& date, const uint8_t* text /* 24 bytes */);

}  // namespace kestrel
