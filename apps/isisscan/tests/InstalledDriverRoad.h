// Test base of the roads in this process: the installed PLT470.pxn through
// the ISIS runtime against the simulated unit served here, with the feeder
// side's host values (the simulated host driver's settings) written for the
// test: colour, 8 bits, uncompressed, an empty hopper.
#pragma once

#include <gtest/gtest.h>

#include "HostScannerSettings.h"
#include "RuntimeApplicationTest.h"
#include "SimulatedUnitFixture.h"
#include "orv/IsisMessages.h"

namespace orvtest {

class InstalledDriverRoad : public RuntimeApplicationTest {
protected:
    // The unit the tests of a suite meet.
    virtual plt470sim::UnitConfig UnitConfig() const { return plt470sim::UnitConfig(); }

    void SetUp() override {
        ASSERT_TRUE(m_unit.start(UnitConfig())) << m_unit.error();
        OpenRuntime();
        m_settings.Tags({"277=3", "258=8", "259=1"});
    }
    void TearDown() override {
        if (m_driver.entry) EndDriver();
        CloseRuntime();
        m_unit.stop();
    }
    void LoadDriver() {
        ASSERT_EQ(m_load(nullptr, "PLT470", &m_driver, orv::isis::kLoadByName), 0);
        ASSERT_EQ(m_init(&m_driver, nullptr, 0), 0);
    }
    void EndDriver() {
        Send(orv::isis::PIX_DRV_SCANAHEADCLEAR, 0, 0);
        EXPECT_EQ(m_unload(&m_driver), 0);
        m_driver = {};
    }

    plt470sim::SimulatedUnitFixture m_unit;
    HostScannerSettings m_settings;
};

}  // namespace orvtest
