/*
 * Checks the two result conversions with tables of raw 32-bit inputs and expected codes. Inputs
 * are written unsigned so that the bit patterns stay visible, and are cast to signed at the call.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "FeederResult.h"

using namespace orv::feeder;

namespace {

TEST(FeederResult, HResultToPixErrorTakesTheCodeFromTheHighWordOnly) {
    struct Case {
        uint32_t in;
        int32_t out;
    } cases[] = {
        {0xEE560000u, -4522},  // -4522 in the high word
        {0xEE561234u, -4522},  // whatever the low word
        {0xEEB30007u, -4429},
        {0xFFFFEEAFu, -4433},  // a plain ISIS code stays
        {0xFFFFFFFFu, -1},
        {5u, 5},
        {0u, 0},
        {0x7FFF0000u, 0x7FFF0000},  // positive: unchanged
        {0x80070002u, -32761},      // an HRESULT's facility word, sign-extended
    };
    for (const Case& c : cases) EXPECT_EQ(HResultToPixError(static_cast<int32_t>(c.in)), c.out) << std::hex << c.in;
}

// Success and a plain ISIS code also end as the default here, unlike in HResultToPixError, which
// passes both through.
TEST(FeederResult, MapWin32HResultKeepsFourMeaningsAndOtherwiseTheDefault) {
    struct Case {
        uint32_t in;
        int32_t out;
    } cases[] = {
        {0x80070002u, -4514}, {0x8007007Eu, -4514}, {0x80070070u, -4509}, {0x8007000Eu, -4500},
        {0x80004002u, -4433}, {0x80070005u, -4433}, {0xFFFFEEAFu, -4433}, {0u, -4433},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapWin32HResultToPixError(static_cast<int32_t>(c.in), -4433), c.out) << std::hex << c.in;
    // A second default shows that the fallback comes from the argument and is not fixed at -4433.
    EXPECT_EQ(MapWin32HResultToPixError(static_cast<int32_t>(0x80004005u), -4500), -4500);
}

}  // namespace
