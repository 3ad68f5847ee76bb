// The unit's firmware image, as SEND 0x86 qualifier 2 hands it to the unit
// (plt470sim core/FirmwareImage.h).
//
// Input: the image. Properties: an image the check takes is exactly its
// image length long, fits the flash, starts with the magic, has its code
// inside the image after the header, a printable revision and a CRC-32 that
// matches; the unit stores it (GOOD, write count + 1) exactly when the check
// takes it, and a refused image answers 5/26/00 and leaves the stored image
// and the count as they were.
#include <string>

#include "BigEndian.h"
#include "CommandRecord.h"
#include "Crc32.h"
#include "FirmwareImage.h"
#include "FuzzInput.h"
#include "UnitCore.h"

using namespace plt470sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes image(data, data + size);
    std::string why;
    const auto info = checkFirmwareImage(image, firmware::kCapacity, &why);
    if (info) {
        FUZZ_CHECK(why.empty());
        FUZZ_CHECK(size >= 28 && size <= firmware::kCapacity);
        FUZZ_CHECK(std::string(image.begin(), image.begin() + 4) == "NVFW");
        FUZZ_CHECK(readBe32(&image[12]) == size);
        const uint64_t header = readBe16(&image[4]);
        FUZZ_CHECK(header >= 24 && info->codeOffset >= header && info->codeLength > 0);
        FUZZ_CHECK(uint64_t(info->codeOffset) + info->codeLength <= size - 4);
        FUZZ_CHECK(crc32(image.data(), size - 4) == readBe32(&image[size - 4]));
        FUZZ_CHECK(info->revision.size() == 4);
        for (char c : info->revision) FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
    } else {
        FUZZ_CHECK(!why.empty());
    }

    // The unit: a first image stored, then this one.
    UnitCore unit{UnitConfig()};
    const Bytes first = buildFirmwareImage("0.01", 16);
    auto send = [&](const Bytes& payload) {
        const uint32_t n = uint32_t(payload.size());
        const uint8_t cdb[10] = {op::kSend10, 0, 0x86, 0, 0, 2, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0};
        return unit.execute(cdb, payload);
    };
    FUZZ_CHECK(send(first).status == kStatusGood);
    if (size == 0 || size > 0xFFFFFF) return 0;  // no data phase, or beyond a SEND's length
    const CommandResult result = send(image);
    if (info) {
        FUZZ_CHECK(result.status == kStatusGood);
        FUZZ_CHECK(unit.storedFirmware() == image && unit.firmwareWrites() == 2);
    } else {
        FUZZ_CHECK(result.status == kStatusCheckCondition);
        FUZZ_CHECK(result.sense.key == 5 && result.sense.asc == 0x26 && result.sense.ascq == 0);
        FUZZ_CHECK(unit.storedFirmware() == first && unit.firmwareWrites() == 1);
    }
    return 0;
}
