/*
 * Reads identity and version from INQUIRY data, finds the version inside a firmware file, and
 * builds the bytes to send. The identity that FirmwareIdFromInquiry accepts is the text
 * FileFirmwareVersion searches for; both version readers end in FirmwareVersionNumber, so their
 * results compare directly as integers.
 */
#include "FirmwareFile.h"

#include "ByteOrder.h"

namespace kestrel {

namespace {
constexpr size_t kIdOffset = 16;
constexpr size_t kIdBytes = 16;
constexpr size_t kRevisionOffset = 32;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
uint8_t Lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + ('a' - 'A')) : c; }
}  // namespace

// `id` is written only on success. Blanks inside the name stay, while a zero byte inside it fails
// the printable check.
bool FirmwareIdFromInquiry(const uint8_t* inquiry, std::string& id) {
    size_t n = kIdBytes;
    while (n > 0 && (inquiry[kIdOffset + n - 1] == ' ' || inquiry[kIdOffset + n - 1] == 0)) --n;
    std::string text(reinterpret_cast<const char*>(inquiry + kIdOffset), n);
    if (text.empty() || text.find_first_of("\\/:") != std::string::npos || text.find("..") != std::string::npos)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    id = text;
    return true;
}

// "1.23" gives 123. "0.00" also gives 0, the same result as malformed text.
uint32_t FirmwareVersionNumber(const uint8_t* t) {
    if (t[1] != '.' || !IsDigit(t[0]) || !IsDigit(t[2]) || !IsDigit(t[3])) return 0;
    return uint32_t(t[0] - '0') * 100 + uint32_t(t[2] - '0') * 10 + uint32_t(t[3] - '0');
}

uint32_t DeviceFirmwareVersion(const uint8_t* inquiry) { return FirmwareVersionNumber(inquiry + kRevisionOffset); }

uint32_t FileFirmwareVersion(const uint8_t* file, size_t size, const std::string& id) {
    if (id.empty()) return 0;
    const size_t compared = id.size() - 1;
    for (size_t at = 0; at + compared <= size; ++at) {
        size_t i = 0;
        while (i < compared && Lower(file[at + i]) == Lower(uint8_t(id[i]))) ++i;
        if (i < compared) continue;
        // The first match decides: when its version would run past the end, the search does not go
        // on to a later one.
        if (at + kFirmwareVersionOffset + kFirmwareVersionBytes > size) return 0;
        return FirmwareVersionNumber(file + at + kFirmwareVersionOffset);
    }
    return 0;
}

// At kFirmwareMaxBytes the sum reaches at most 524288 x 255 = 133693440, so it cannot wrap for
// files within that limit.
uint32_t FirmwareSum(const uint8_t* file, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum += file[i];
    return sum;
}

std::vector<uint8_t> FirmwareImage(const uint8_t* file, size_t size) {
    std::vector<uint8_t> image(size + kFirmwareSumBytes);
    for (size_t i = 0; i < size; ++i) image[i] = file[i];
    StoreBe32(image.data() + size, FirmwareSum(file, size));
    return image;
}

}  // namespace kestrel
