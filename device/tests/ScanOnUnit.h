// The fixture of the scans through the installed driver's exports from the
// simulated unit (Scan*Test.cpp): the driver loaded and the unit initialised
// for each test, and the helpers that read and check its pages.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KestrelLibrary.h"
#include "PageRenderer.h"
#include "ReferenceLines.h"
#include "ScanParameters.h"
#include "SimulatedUnitFixture.h"
#include "TestBytes.h"
#include "TestPage.h"
#include "orv/LldScanRecords.h"

namespace kestreltest {

using plt470sim::Bytes;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

inline constexpr unsigned kUnitNumber = 7;
inline constexpr uint8_t kGlassPadding = 0xFF;  // pages on the glass are padded white
inline constexpr uint8_t kUntouched = 0xAB;

inline size_t Count(const std::vector<CommandRecord>& log, uint8_t opcode, int dataType = -1) {
    size_t n = 0;
    for (const CommandRecord& r : log)
        if (r.opcode() == opcode && (dataType < 0 || r.dataType() == dataType)) ++n;
    return n;
}

class ScanOnUnit : public plt470sim::SimulatedUnitTest {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config;
        config.deviceNumber = kUnitNumber;
        return config;
    }

    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        m_kestrel = std::make_unique<KestrelLibrary>();
        ASSERT_TRUE(m_kestrel->loaded()) << GetLastError();
        ASSERT_EQ(1, k().InitializeDriver());
        ASSERT_EQ(1, k().InitializeScanner()) << k().StatusEx();
        orv::LldScannerAbility ability;
        ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
        unit().clearCommandLog();
    }

    void TearDown() override {
        m_kestrel.reset();
        SimulatedUnitTest::TearDown();
    }

    void Start(orv::LldScanParameter p) {
        ASSERT_EQ(1, k().SetScanParameter(&p)) << k().StatusEx();
        ASSERT_EQ(1, k().StartScan()) << k().StatusEx();
    }

    // Line `line` as the unit delivers it for the window it was given.
    Bytes DeviceLine(uint32_t line) { return DeviceLines(line, 1); }
    Bytes DeviceLines(uint32_t first, uint32_t count, plt470sim::Side side = plt470sim::Side::Front) {
        const auto window = unit().window();
        const auto config = unit().config();
        const plt470sim::PageSource& page = config.page ? *config.page : plt470sim::TestPage::instance();
        return plt470sim::deliveredLines(page, *window, side, first, count, nullptr, config.model);
    }

    // A locked export called from another thread: it returns within the lock's
    // 5000 ms only when no scan of this thread keeps the lock.
    int OnAnotherThread(const std::function<int()>& call) {
        int result = -1;
        std::thread([&] { result = call(); }).join();
        return result;
    }

    // A page's lines read in calls of at most 64 lines, each call checked to deliver them all.
    Bytes ReadLines(uint32_t lines, uint32_t bytesPerLine) {
        Bytes page(size_t(lines) * bytesPerLine);
        for (uint32_t line = 0; line < lines; line += 64) {
            const uint32_t n = std::min<uint32_t>(64, lines - line);
            EXPECT_EQ(1, k().ReadScan(0, page.data() + size_t(line) * bytesPerLine, n * bytesPerLine)) << line;
        }
        return page;
    }

    // A whole page read `linesPerCall` lines at a time; every `checkEvery`th line
    // compared with the unit's line as the driver must deliver it.
    void ReadWholePage(const orv::LldScanParameter& p, uint32_t bytesPerLine, uint32_t checkEvery,
                       const std::function<Bytes(uint32_t)>& expected) {
        constexpr uint32_t kLinesPerCall = 64;
        std::vector<uint8_t> buffer(kLinesPerCall * bytesPerLine);
        for (uint32_t line = 0; line < p.LineNum; line += kLinesPerCall) {
            const uint32_t n = std::min<uint32_t>(kLinesPerCall, p.LineNum - line);
            orv::ReadScanExRecord r{buffer.data(), n * bytesPerLine, 0, 0};
            ASSERT_EQ(1, k().ReadScanEx(&r)) << "line " << line << " status " << k().StatusEx();
            ASSERT_EQ(n, r.LinesDelivered) << "line " << line;
            for (uint32_t i = 0; i < n; ++i) {
                if ((line + i) % checkEvery != 0 && line + i != static_cast<uint32_t>(p.LineNum) - 1) continue;
                const Bytes want = expected(line + i);
                ASSERT_EQ(0, std::memcmp(want.data(), buffer.data() + i * bytesPerLine, bytesPerLine))
                    << "line " << line + i;
            }
        }
    }

    // A long gray page with the scan-control option, which reads into one small
    // buffer: the ring is full after 6 x 17 lines, each segment (40800 bytes, not
    // a multiple of 64) in one READ. Returns once the unit has seen six READs.
    void StartAndFillTheRing() {
        auto p = Param(2, 8, 300, 2400, 3000);
        p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;
        Start(p);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Count(unit().commandLog(), op::kRead10, 0) < 6 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    KestrelLibrary& k() { return *m_kestrel; }
    std::unique_ptr<KestrelLibrary> m_kestrel;
};

inline Bytes Smoothed(const Bytes& line, uint8_t mode) {
    return ReferenceSmooth(line, static_cast<uint32_t>(line.size()), mode);
}

// Where two pages first differ, for the failure message.
inline std::string FirstDifference(const Bytes& expected, const Bytes& got, uint32_t bytesPerLine) {
    if (expected.size() != got.size()) return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(got.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != got[i])
            return "line " + std::to_string(i / bytesPerLine) + " byte " + std::to_string(i % bytesPerLine) + ": " +
                   std::to_string(expected[i]) + " expected, " + std::to_string(got[i]) + " delivered";
    return "none";
}

}  // namespace kestreltest
