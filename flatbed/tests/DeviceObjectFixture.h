// The fixture of the device object's tests over a scriptable robin.dll
// beside the test program (Device*Test.cpp): the double loaded for each test
// and a device object connected to it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "FlatbedScanner.h"
#include "ProcessLog.h"
#include "RobinDoubleControl.h"
#include "TestBytes.h"
#include "orv/IsisErrors.h"

namespace glassbedtest {

using glassbed::CFlatbedScanner;
using glassbed::FlatbedScanSettings;
using kestreltest::ToHex;

inline constexpr const char* kDeviceName = "\\\\.\\USBSCAN0";

inline std::string ScanParameterHex(const orv::ScanParameter& p) {
    return ToHex(reinterpret_cast<const uint8_t*>(&p), sizeof(p));
}

class DeviceObject : public ::testing::Test {
protected:
    void SetUp() override {
        ClearPfs();
        SetAlwaysDoCalibration(nullptr);
        m_robin = std::make_unique<RobinDoubleControl>();
        ASSERT_TRUE(m_robin->loaded()) << GetLastError();
    }

    void TearDown() override {
        End();
        m_robin.reset();
        ClearPfs();
        SetAlwaysDoCalibration(nullptr);
    }

    // A device object connected to the double; the calls so far are dropped.
    void Connect() {
        End();
        m_device = std::make_unique<CFlatbedScanner>(m_clock);
        ASSERT_EQ(0, m_device->Init(kDeviceName, FALSE));
        m_robin->TakeCalls();
    }

    void End() {
        if (m_device && m_device->lldctrl()) m_device->lldctrl()->Uninit();
        m_device.reset();
    }

    // The front side of a page up to its calibration; 0 or the first error.
    int StartPage(const FlatbedScanSettings& request) {
        int result = m_device->set_scanparam(&request);
        if (result == 0) result = m_device->tell_scanner();
        if (result == 0) result = m_device->calibration();
        return result;
    }

    RobinDoubleControl& robin() { return *m_robin; }
    CFlatbedScanner& device() { return *m_device; }

    FakeClock m_clock;
    std::unique_ptr<RobinDoubleControl> m_robin;
    std::unique_ptr<CFlatbedScanner> m_device;
};

}  // namespace glassbedtest
