// The model switch of InitializeDriver: indexes that make no object (no unit is needed).
#include <gtest/gtest.h>

#include "ModelSwitch.h"

using namespace kestrel;

TEST(ModelSwitch, AnIndexWithoutAModelOfThisDriverGivesNoObjectAndAnError) {
    // Only 16 (and 22, the same unit under a second identity) are carried;
    // any other index must not pass for a driver.
    for (int index : {-1, 0, 1, 2, 15, 17, 21, 23, 100}) {
        CGenericScanner* scanner = reinterpret_cast<CGenericScanner*>(1);
        EXPECT_EQ(129, CreateScannerObject(index, scanner)) << index;
        EXPECT_EQ(nullptr, scanner) << index;
    }
}
