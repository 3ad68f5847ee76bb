// GoogleTest base: the simulated unit on USBSCAN0 and robin.dll loaded for
// each test, with the part of the process log the test wrote.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RobinLibrary.h"
#include "SimulatedUnitFixture.h"

namespace robintest {

class RobinUnitTest : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        m_robin = std::make_unique<RobinLibrary>();
        ASSERT_TRUE(m_robin->loaded()) << m_robin->loadError();
        MarkLog();
    }

    void TearDown() override {
        if (m_robin && m_robin->loaded()) r().TerminateDriver();
        m_robin.reset();
        SimulatedUnitTest::TearDown();
    }

    // The driver finds the unit and readies it.
    void Initialize() {
        ASSERT_EQ(1, r().InitializeDriver()) << r().StatusByte();
        ASSERT_EQ(1, r().InitializeScanner()) << r().StatusByte();
    }

    RobinLibrary& r() { return *m_robin; }
    std::string LogText() { return m_log.TextSince(m_logStart); }
    void MarkLog() { m_logStart = m_log.Size(); }

    std::unique_ptr<RobinLibrary> m_robin;
    ProcessLog m_log;
    size_t m_logStart = 0;
};

}  // namespace robintest
