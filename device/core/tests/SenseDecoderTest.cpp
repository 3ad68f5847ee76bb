// Decoding of the unit's sense data into the driver's error and detail numbers.
#include <gtest/gtest.h>

#include "SenseDecoder.h"

using namespace kestrel;

namespace {

struct SenseCase {
    uint8_t key, asc, ascq;
    int32_t error, detail;
};

std::array<uint8_t, 22> Sense(uint8_t key, uint8_t asc, uint8_t ascq, uint32_t information = 0) {
    std::array<uint8_t, 22> sense{};
    sense[0] = 0x70;
    sense[2] = static_cast<uint8_t>(0xF0 | key);  // the high bits are flags, not the key
    sense[3] = uint8_t(information >> 24);
    sense[4] = uint8_t(information >> 16);
    sense[5] = uint8_t(information >> 8);
    sense[6] = uint8_t(information);
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

}  // namespace

TEST(SenseDecoder, MapsKeysAndCodesToErrorAndDetail) {
    const SenseCase cases[] = {
        {0x5, 0x24, 0x00, 117, 2005},  // invalid field
        {0x2, 0x24, 0x00, 162, 2001},  // NOT READY is final whatever the ASC
        {0x2, 0x15, 0x04, 162, 2001},
        {0x8, 0x80, 0x04, 162, 2001},  // BLANK CHECK is final
        {0xB, 0x29, 0x00, 159, 2010},  // ABORTED COMMAND is final
        {0x6, 0x29, 0x00, 0, 0},       // power on: success
        {0x0, 0x29, 0x00, 0, 0},
        {0x6, 0x55, 0x00, 0, 0},       // unit attention with an unlisted code
        {0x0, 0x00, 0x00, 123, 2999},  // check condition with nothing to say
        {0x4, 0x15, 0x04, 179, 179},   // lock switch on
        {0x0, 0x15, 0x04, 179, 179},
        {0x1, 0x55, 0x00, 123, 2999},  // RECOVERED ERROR
        {0x3, 0x55, 0x00, 103, 2013},
        {0x4, 0x55, 0x00, 115, 2008},
        {0x5, 0x20, 0x00, 116, 2005},
        {0x5, 0x2C, 0x00, 120, 2005},
        {0x7, 0x55, 0x00, 123, 2999},  // unlisted keys
        {0xF, 0x55, 0x00, 123, 2999},
        {0x4, 0x44, 0x01, 190, 2008},  // detail from the key
        {0x5, 0x44, 0x03, 116, 3004},  // error from the key
        {0x4, 0x80, 0x07, 115, 3007},
        {0x0, 0x00, 0x06, 163, 2023},
        {0x4, 0x60, 0x02, 193, 3006},
        {0x4, 0xA0, 0x01, 115, 115},
        {0x0, 0x80, 0x05, 187, 3101},
    };
    for (const SenseCase& c : cases) {
        const auto sense = Sense(c.key, c.asc, c.ascq);
        const SenseResult result = DecodeSenseData(sense.data());
        EXPECT_EQ(c.error, result.error) << "key " << int(c.key) << " asc " << int(c.asc) << "/" << int(c.ascq);
        EXPECT_EQ(c.detail, result.detail) << "key " << int(c.key) << " asc " << int(c.asc) << "/" << int(c.ascq);
        EXPECT_FALSE(result.hasInformation);
    }
}

TEST(SenseDecoder, EndOfPageCarriesTheImageBytesOfTheSegment) {
    const auto sense = Sense(0x0, 0x80, 0x04, 0x00012C40);
    const SenseResult result = DecodeSenseData(sense.data());
    EXPECT_EQ(184, result.error);
    EXPECT_EQ(2022, result.detail);
    EXPECT_TRUE(result.hasInformation);
    EXPECT_EQ(0x00012C40u, result.information);
}
