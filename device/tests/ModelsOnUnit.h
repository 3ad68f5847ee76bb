// The fixture of the scanner objects made by the model switch and run against
// the simulated unit (FirstFamilyTest.cpp, SecondFamilyTest.cpp,
// FamilyScanFlashTest.cpp): one unit started for the suite, each test gives
// it its role; the unit's command log is the evidence.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GenericScanner.h"
#include "ModelSwitch.h"
#include "SimulatedUnitFixture.h"

namespace kestreltest {

class ModelsOnUnit : public ::testing::Test {
protected:
    // The suite's unit; when it cannot start, every test says why.
    static bool StartUnit(const plt470sim::UnitConfig& config) {
        s_fixture = new plt470sim::SimulatedUnitFixture;
        if (s_fixture->start(config)) return true;
        s_error = s_fixture->error();
        delete s_fixture;
        s_fixture = nullptr;
        return false;
    }
    static void SetUpTestSuite() { StartUnit(plt470sim::UnitConfig()); }
    static void TearDownTestSuite() {
        if (s_fixture) s_fixture->stop();
        delete s_fixture;
        s_fixture = nullptr;
    }
    void SetUp() override { ASSERT_NE(nullptr, s_fixture) << s_error; }

    static plt470sim::SimulatedUnit& unit() { return s_fixture->unit(); }
    // The switch's object for `index` (null when none) and its answer.
    static std::unique_ptr<kestrel::CGenericScanner> Make(int index, int32_t& error) {
        kestrel::CGenericScanner* scanner = nullptr;
        error = kestrel::CreateScannerObject(index, scanner);
        return std::unique_ptr<kestrel::CGenericScanner>(scanner);
    }
    static int32_t LastError(kestrel::CGenericScanner& scanner) {
        uint8_t a = 0, b = 0, c = 0;
        int32_t error = 0;
        scanner.GetScannerStatusEx(&a, &b, &c, &error);
        return error;
    }
    static std::vector<plt470sim::CommandRecord> Logged(uint8_t opcode, int dataType = -1) {
        std::vector<plt470sim::CommandRecord> out;
        for (const plt470sim::CommandRecord& r : unit().commandLog(opcode))
            if (dataType < 0 || r.dataType() == dataType) out.push_back(r);
        return out;
    }

    // As the API's StopScan: a page of a running batch only ends that page.
    static bool StopPage(kestrel::CGenericScanner& scanner) {
        if (scanner.IsBatchActive()) {
            scanner.EndBatchPage();
            if (scanner.IsBatchActive()) return true;
        }
        return scanner.StopScan() != FALSE;
    }

    inline static plt470sim::SimulatedUnitFixture* s_fixture = nullptr;
    inline static std::string s_error;
};

}  // namespace kestreltest
