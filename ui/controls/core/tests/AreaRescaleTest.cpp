// The area's trip through 1/1200 inch; expected values worked out by hand
// from the rule (v·1200/r when 2·v is a multiple of r, else v + 1 pixels in
// whole millimetres).
#include <gtest/gtest.h>

#include "AreaRescale.h"

namespace orv::ui {
namespace {

struct RescaleCase {
    const char* what;
    int32_t pixels, oldDpi, units, newDpi, newPixels;
};

TEST(AreaRescale, CarriesTheAreaAcrossAResolutionChange) {
    const RescaleCase cases[] = {
        // 4960 % 300 != 0: 2481·254/3000 = 210 mm, 210·12000/254 = 9921; 200·9921/1200 = 1653
        {"A4 width 300 to 200", 2480, 300, 9921, 200, 1653},
        // 7016 % 300 != 0: 3509·254/3000 = 297 mm, 297·12000/254 = 14031; 200·14031/1200 = 2338
        {"A4 length 300 to 200", 3508, 300, 14031, 200, 2338},
        {"exact: 600 px at 300", 600, 300, 2400, 200, 400},
        {"exact up: 600 px at 300 to 600", 600, 300, 2400, 600, 1200},
        {"half a pixel counts as exact", 75, 150, 600, 300, 150},
        {"zero stays zero", 0, 300, 0, 600, 0},
        // 2 % 300 != 0: 2·254/3000 = 0 whole millimetres
        {"one pixel is below a millimetre", 1, 300, 0, 300, 0},
        // 2e6·1200 does not fit in 32 bits; the result does
        {"large area without overflow", 2000000, 1000, 2400000, 1200, 2400000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PixelsToAreaUnits(c.pixels, c.oldDpi), c.units);
        EXPECT_EQ(AreaUnitsToPixels(c.units, c.newDpi), c.newPixels);
    }
}

}  // namespace
}  // namespace orv::ui
