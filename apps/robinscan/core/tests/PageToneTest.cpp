// robinscan's page from the unit's raw sensor levels: the test page's
// designed levels back within 10 (paper 250, lid 72, the ramp's middle 128;
// their raw levels round(105 x (level / 255)^2.2) worked out by hand: 101, 7,
// 23), and the ink dark; raw on request is left alone by the caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "PageTone.h"

namespace {

TEST(PageTone, RawLevelsComeBackAtTheDesignedLevels) {
    struct Case {
        const char* what;
        uint8_t raw;
        int designed;
    } cases[] = {{"paper", 101, 250}, {"lid", 7, 72}, {"ramp middle", 23, 128}, {"white", 105, 255}};
    for (robinscan::Mode mode : {robinscan::Mode::Gray, robinscan::Mode::Colour}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> pixels(mode == robinscan::Mode::Colour ? 3 : 1, c.raw);
            robinscan::ApplyDefaultTone(mode, pixels);
            for (uint8_t v : pixels) EXPECT_LE(std::abs(int(v) - c.designed), 10) << c.what << ": " << int(v);
        }
        std::vector<uint8_t> ink(3, 0);  // the ink (16) reads 0
        robinscan::ApplyDefaultTone(mode, ink);
        EXPECT_LE(ink[0], 48);
    }
}

TEST(PageTone, LineartIsAsTheUnitThresholdedIt) {
    std::vector<uint8_t> bits = {0x0F, 0xA5, 0x00};
    robinscan::ApplyDefaultTone(robinscan::Mode::Lineart, bits);
    EXPECT_EQ((std::vector<uint8_t>{0x0F, 0xA5, 0x00}), bits);
}

}  // namespace
