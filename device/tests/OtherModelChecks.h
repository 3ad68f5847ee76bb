// What the other models' tests check on every transport.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GenericScanner.h"
#include "PageRenderer.h"
#include "ScanParameters.h"
#include "SimulatedUnit.h"
#include "TestPage.h"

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

// TEST UNIT READY, then INQUIRY; the interface name in the abilities.
inline void ExpectIdentifies(plt470sim::SimulatedUnit& unit, kestrel::CGenericScanner& scanner,
                             const char* interfaceName) {
    unit.clearCommandLog();
    ASSERT_TRUE(scanner.InitializeScanner());
    const auto log = unit.commandLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(plt470sim::op::kTestUnitReady, log[0].opcode());
    EXPECT_EQ(plt470sim::op::kInquiry, log[1].opcode());
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner.GetScannerAbilityEx(&ability));
    EXPECT_STREQ(interfaceName, reinterpret_cast<const char*>(ability.InterfaceName));
}

// The generic model read as a model that reads the page itself: its reading
// thread deferred and never started, so ReadScan is the page's one reader.
// StartScan returns only once a reading thread, had one started, has ended:
// a second reader then finds the page taken every time, not in one loaded
// run of five.
class OneReaderScanner : public kestrel::CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;

    BOOL StartScan() override {
        const BOOL started = CGenericScanner::StartScan();
        constexpr DWORD kThreadEndMs = 60000;  // a page of 96 lines under emulation, far above
        if (m_thread) WaitForSingleObject(m_thread, kThreadEndMs);
        return started;
    }

protected:
    bool DefersReadingThread() const override { return true; }
};

// A 300 dpi colour page of the scanner read whole, compared with the unit's rendering.
inline void ExpectColourPage(plt470sim::SimulatedUnit& unit, kestrel::CGenericScanner& scanner) {
    orv::LldScanParameter p = Param(4, 24, 300, 600, 96);
    ASSERT_TRUE(scanner.SetScanParameter(&p));
    ASSERT_TRUE(scanner.StartScan());
    const uint32_t bpl = 600 * 3;
    plt470sim::Bytes page(size_t(96) * bpl);
    for (uint32_t line = 0; line < 96; line += 32)
        ASSERT_TRUE(scanner.ReadScan(0, page.data() + size_t(line) * bpl, 32 * bpl)) << line;
    EXPECT_TRUE(scanner.StopScan());
    const auto window = unit.window();
    ASSERT_TRUE(window.has_value());
    const plt470sim::Bytes expected =
        plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, 96);
    EXPECT_TRUE(page == expected) << "the page differs from the unit's rendering";
}

// The unit's next INQUIRY gets no answer to its data phase until the faults
// are cleared; the transport's INQUIRY into 96 marked bytes, its result and
// how long it took. The bytes must stay marked: a request given up is not
// written into afterwards.
struct SilentInquiry {
    int result = -1;
    DWORD tookMs = 0;
    bool bufferKept = false;
};
inline SilentInquiry InquireOfSilentUnit(plt470sim::SimulatedUnit& unit, kestrel::CDeviceTransport& transport) {
    plt470sim::Fault silent;
    silent.kind = plt470sim::FaultKind::Silent;
    silent.opcode = plt470sim::op::kInquiry;
    unit.injectFault(silent);
    const uint8_t inquiry[6] = {plt470sim::op::kInquiry, 0, 0, 0, 96, 0};
    std::vector<uint8_t> data(96, 0xEE);
    SilentInquiry answer;
    const DWORD start = GetTickCount();
    answer.result = transport.CommandIn(inquiry, 6, data.data(), 96, nullptr);
    answer.tookMs = GetTickCount() - start;
    answer.bufferKept = data == std::vector<uint8_t>(96, 0xEE);
    return answer;
}

// A transport whose bound on one command is shortened for a test; Designed()
// is the bound the transport itself asks for.
template <class Transport>
class ShortWait : public Transport {
public:
    using Transport::Transport;
    DWORD Designed() const { return Transport::CommandWaitMs(); }

protected:
    DWORD CommandWaitMs() const override { return 2000; }
};

// A device-file transport (designed bound 60 s) meets a silent unit: the
// command fails with the read error at its bound, its buffer untouched, and
// the next command runs while the unit is still silent.
template <class Transport>
void ExpectSilentCommandGivenUp(plt470sim::SimulatedUnit& unit, ShortWait<Transport>& transport) {
    EXPECT_EQ(60000u, transport.Designed());
    const SilentInquiry answer = InquireOfSilentUnit(unit, transport);
    EXPECT_EQ(250, answer.result);
    EXPECT_LT(answer.tookMs, 30000u) << "the silent request held the command";
    EXPECT_TRUE(answer.bufferKept) << "the given-up request wrote into the buffer";
    const uint8_t ready[6] = {};
    EXPECT_EQ(0, transport.Command(ready, 6));
    unit.clearFaults();
}

}  // namespace kestreltest
