// The front pass's record carries the lamp-removal flag as the window asks.
#include <gtest/gtest.h>

#include "ScanParameterRules.h"

using namespace glassbed;

TEST(FrontPass, BackScanFollowsTheRequestsBackFlag)
{
    // The 5 shows that a non-zero flag is reduced to 1, not copied.
    for (int32_t back : {0, 1, 5}) {
        FlatbedScanSettings request{2400, 1200, 0, 0, 300, 300, 3, 8, back, 1200};
        const orv::ScanParameter p = MakeScanParameter(request);
        EXPECT_EQ(back != 0 ? 1 : 0, p.BackScan) << back;
        EXPECT_EQ(0, p.BackScanDirection) << "the front pass runs downward";
        // Both fields are 1 even when the front has back 0, because MakeBackSideParameter sets
        // them itself.
        const orv::ScanParameter rear = MakeBackSideParameter(p, false);
        EXPECT_EQ(1, rear.BackScan);
        EXPECT_EQ(1, rear.BackScanDirection);
    }
}
