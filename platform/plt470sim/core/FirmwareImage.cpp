/*
 * Checks and builds firmware images made of a header, code and a closing CRC-32.
 * checkFirmwareImage stops at the first broken rule, and its early length tests are what make the
 * later reads possible. The seeded buildFirmwareImage only makes code bytes and passes them to the
 * other one, which calls resealFirmwareImage last because the CRC covers every byte before it.
 */
#include "FirmwareImage.h"

#include <algorithm>

#include "BigEndian.h"
#include "Crc32.h"

namespace plt470sim {

using namespace firmware;

namespace {
std::optional<FirmwareImageInfo> refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}
}  // namespace

std::optional<FirmwareImageInfo> checkFirmwareImage(const Bytes& image, std::uint32_t capacity, std::string* why)
{
    if (image.size() > capacity)
        return refuse(why, "larger than the flash");
    // At least 24 + 4 = 28 bytes: the header fields are read at fixed offsets up to byte 23, and
    // the check value's length is subtracted below.
    if (image.size() < kHeaderLength + kCheckLength)
        return refuse(why, "shorter than a header and a check value");
    const std::uint8_t* p = image.data();
    if (!std::equal(std::begin(kMagic), std::end(kMagic), p + kMagicAt))
        return refuse(why, "no firmware magic");
    std::uint32_t headerLength = readBe16(p + kHeaderLengthAt);
    if (headerLength < kHeaderLength)
        return refuse(why, "header length below 24");
    if (readBe16(p + kVersionAt) != kFormatVersion)
        return refuse(why, "unknown format version");
    if (readBe32(p + kImageLengthAt) != image.size())
        return refuse(why, "image length differs from the data");
    // Sizes are below the capacity here, so these sums cannot wrap.
    const std::uint64_t body = image.size() - kCheckLength;
    // Kept in 64 bits because both fields come from the image: offset 24 plus length 0xFFFFFFF0
    // would wrap to 8 in 32 bits and pass the test against body.
    std::uint64_t codeOffset = readBe32(p + kCodeOffsetAt);
    std::uint64_t codeLength = readBe32(p + kCodeLengthAt);
    if (headerLength > body || codeOffset < headerLength)
        return refuse(why, "code offset inside the header");
    if (codeLength == 0)
        return refuse(why, "no code");
    // Code may end right at the check value: 100 bytes at offset 24 fit a 128-byte image, whose
    // body is 124, and 101 do not.
    if (codeOffset + codeLength > body)
        return refuse(why, "code beyond the image");
    for (unsigned i = 0; i < kRevisionLength; ++i)
        if (p[kRevisionAt + i] < 0x20 || p[kRevisionAt + i] > 0x7E)
            return refuse(why, "revision not printable");
    if (crc32(p, std::size_t(body)) != readBe32(p + body))
        return refuse(why, "CRC-32 does not match");
    FirmwareImageInfo info;
    info.revision.assign(reinterpret_cast<const char*>(p + kRevisionAt), kRevisionLength);
    info.codeOffset = std::uint32_t(codeOffset);
    info.codeLength = std::uint32_t(codeLength);
    return info;
}

Bytes buildFirmwareImage(const std::string& revision, const Bytes& code)
{
    Bytes image(kHeaderLength + code.size() + kCheckLength, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), image.begin() + kMagicAt);
    writeBe16(&image[kHeaderLengthAt], kHeaderLength);
    writeBe16(&image[kVersionAt], kFormatVersion);
    // "12345" becomes "1234", and "1.2" gets one blank, which the printable check accepts.
    std::string text = revision.substr(0, kRevisionLength);
    text.resize(kRevisionLength, ' ');
    std::copy(text.begin(), text.end(), image.begin() + kRevisionAt);
    writeBe32(&image[kImageLengthAt], std::uint32_t(image.size()));
    writeBe32(&image[kCodeOffsetAt], kHeaderLength);
    writeBe32(&image[kCodeLengthAt], std::uint32_t(code.size()));
    std::copy(code.begin(), code.end(), image.begin() + kHeaderLength);
    resealFirmwareImage(image);
    return image;
}

Bytes buildFirmwareImage(const std::string& revision, std::size_t codeLength, std::uint8_t seed)
{
    Bytes code(codeLength);
    // i * 7 alone repeats every 256 bytes; the i / 251 term shifts it, so byte 256 is 1 where byte
    // 0 is 0 (seed 0).
    for (std::size_t i = 0; i < codeLength; ++i)
        code[i] = std::uint8_t(i * 7 + i / 251 + seed * 31);
    return buildFirmwareImage(revision, code);
}

void resealFirmwareImage(Bytes& image)
{
    if (image.size() < kCheckLength)
        return;
    std::size_t body = image.size() - kCheckLength;
    writeBe32(&image[body], crc32(image.data(), body));
}

}  // namespace plt470sim
