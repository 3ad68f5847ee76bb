// What the other models' tests check on every transport.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "GenericScanner.h"

namespace kestreltest {

// The NVM written with another power-off time reads back as written.
inline void ExpectNvmRoundTrip(kestrel::CGenericScanner& scanner, uint16_t change) {
    orv::NvmData nvm{}, changed{}, back{};
    ASSERT_TRUE(scanner.ReadNVMData(&nvm));
    changed = nvm;
    changed.PowerOffTime = static_cast<uint16_t>(nvm.PowerOffTime + change);
    ASSERT_TRUE(scanner.WriteNVMData(&changed));
    ASSERT_TRUE(scanner.ReadNVMData(&back));
    EXPECT_EQ(0, std::memcmp(&changed, &back, sizeof(back)));
}

// Identified, abilities read and a small gray window set: ready for SCAN.
inline void ExpectReadyToScan(kestrel::CGenericScanner& scanner, orv::LldScanParameter p) {
    ASSERT_TRUE(scanner.InitializeScanner());
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner.GetScannerAbilityEx(&ability));
    ASSERT_TRUE(scanner.SetScanParameter(&p));
}

}  // namespace kestreltest
