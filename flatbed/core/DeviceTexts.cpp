#include "DeviceTexts.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace glassbed {

namespace {

constexpr size_t kRevisionOffset = offsetof(orv::ScannerAbility, Revision);
constexpr size_t kFirstFormSkip = 6;  // the first form starts at the seventh character of Revision

// Up to `limit` characters of `text` (stopping at a terminator) into out, terminated.
template <size_t N>
void CopyText(const char* text, size_t available, size_t limit, char (&out)[N]) {
    size_t n = 0;
    while (n < limit && n < available && n + 1 < N && text[n] != '\0') ++n;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

void FirmwareText(const orv::ScannerAbility& ability, char (&out)[kFirmwareTextBytes]) {
    CopyText(ability.Revision, sizeof(ability.Revision), kFirmwareTextBytes - 1, out);
}

void FirmwareTextFirstForm(const orv::ScannerAbility& ability, char (&out)[kFirmwareTextBytes]) {
    // The text runs on past Revision into the interface texts, up to the
    // record's end at most.
    const char* start = reinterpret_cast<const char*>(&ability) + kRevisionOffset;
    const size_t room = sizeof(ability) - kRevisionOffset;
    std::string text(start, strnlen(start, room));
    const size_t usb = text.find("USB");
    if (usb != std::string::npos) text.resize(usb);
    if (text.size() <= kFirstFormSkip) {
        out[0] = '\0';
        return;
    }
    CopyText(text.c_str() + kFirstFormSkip, text.size() - kFirstFormSkip, kFirmwareTextBytes - 1, out);
}

void SerialNumberText(const orv::ScannerAbility& ability, char (&out)[kSerialTextBytes]) {
    CopyText(ability.SerialNumber, sizeof(ability.SerialNumber) - 1, kSerialTextBytes - 1, out);
}

}  // namespace glassbed
