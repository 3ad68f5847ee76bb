// The firmware file and the INQUIRY identity that names it.
//
// Input: 96 bytes of INQUIRY, then the file. Properties: a usable identity
// is non-empty, at most 16 printable bytes with no "\", "/", ":" or "..",
// ends in neither blank nor zero and stands at INQUIRY byte 16; every other
// identity is refused. Versions lie in 0..999; the file is searched only
// within its bytes (the file lies in a buffer of its own size); the image
// is the file followed by its byte sum, big-endian.
#include <memory>
#include <string>

#include "FirmwareFile.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> inquiry = in.Bytes(96);
    const std::vector<uint8_t> rest = in.Rest();
    std::string id;
    const bool usable = kestrel::FirmwareIdFromInquiry(inquiry.data(), id);
    if (usable) {
        FUZZ_CHECK(!id.empty() && id.size() <= 16);
        FUZZ_CHECK(id.find_first_of("\\/:") == std::string::npos && id.find("..") == std::string::npos);
        for (unsigned char c : id) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        FUZZ_CHECK(id.back() != ' ');
        FUZZ_CHECK(id.compare(0, id.size(), reinterpret_cast<const char*>(inquiry.data() + 16), id.size()) == 0);
    } else {
        // Something in the identity must be why.
        std::string raw(reinterpret_cast<const char*>(inquiry.data() + 16), 16);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == 0)) raw.pop_back();
        bool bad = raw.empty() || raw.find_first_of("\\/:") != std::string::npos || raw.find("..") != std::string::npos;
        for (unsigned char c : raw) bad = bad || c < 0x20 || c > 0x7E;
        FUZZ_CHECK(bad);
        id = std::string(reinterpret_cast<const char*>(inquiry.data() + 16), 8);
    }
    FUZZ_CHECK(kestrel::DeviceFirmwareVersion(inquiry.data()) <= 999);

    const size_t n = rest.size() < kestrel::kFirmwareMaxBytes ? rest.size() : kestrel::kFirmwareMaxBytes;
    auto file = std::make_unique<uint8_t[]>(n ? n : 1);
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += file[i] = rest[i];
    FUZZ_CHECK(kestrel::FileFirmwareVersion(file.get(), n, id) <= 999);
    const std::vector<uint8_t> image = kestrel::FirmwareImage(file.get(), n);
    FUZZ_CHECK(image.size() == n + 4);
    FUZZ_CHECK(std::equal(file.get(), file.get() + n, image.begin()));
    FUZZ_CHECK((uint32_t(image[n]) << 24 | uint32_t(image[n + 1]) << 16 | uint32_t(image[n + 2]) << 8 |
                image[n + 3]) == sum);
    return 0;
}
