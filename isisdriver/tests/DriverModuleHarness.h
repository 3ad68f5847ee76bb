// PLT470.pxn as an ISIS application reaches it, for the driver module's test
// programs: loaded through the ISIS runtime under a name of its own, with the
// core double copied as magpie.dll into the folder of that name below the
// maker's install folder.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CoreDouble.h"
#include "InfoLog.h"
#include "RegistryGuard.h"
#include "RuntimeApplicationTest.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace pxntest {

using namespace orv;
using namespace orv::isis;

constexpr const char* kInstallFolder = "C:\\Program Files\\Norvi Electronics\\";
constexpr const char* kDoubleFile = "pxncoredouble.dll";

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
using orvtest::Ptr;

// The Windows folder, with a trailing backslash (where PLT470.pxn is installed).
std::string WindowsFolder();

// The kit's profile of the current user (its "ISIS Drivers" folder made).
std::string KitProfileFile();

// What the driver sends on to the next driver of its chain: the page's tags.
struct Received {
    uint16_t msg;
    uint16_t tag;
    int32_t value;  // SET_LONG value; SET_RATIONAL numerator
    int32_t denominator;
};
extern std::vector<Received> g_received;

// The entry of the recording driver behind the driver under test.
int32_t ORV_STDCALL RecorderEntry(uint32_t, uint32_t message, int32_t p1, int32_t p2);

// The text the log file of this process gained since the mark.
class LogWatch {
public:
    LogWatch();
    std::string Since() const;

private:
    std::string Read() const;
    char m_path[MAX_PATH] = "";
    size_t m_start = 0;
};

class DriverModule : public orvtest::RuntimeApplicationTest {
protected:
    static void SetUpTestSuite() { OpenInfoLog(GetModuleHandleA(nullptr), "MAIN", InfoLogPath::BareName); }
    static void TearDownTestSuite() { CloseInfoLog(); }

    void SetUp() override {
        OpenRuntime();
        g_received.clear();
    }
    void TearDown() override {
        UnlinkRecorder();
        if (m_driver.entry) {
            Send(PIX_DRV_EDRIVER, 0, 0);
            m_unload(&m_driver);
        }
        if (m_double) FreeLibrary(m_double);
        CloseRuntime();
        if (!m_name.empty()) {
            DeleteFileA((orvtest::ProgramFolder() + m_name + ".pxn").c_str());
            DeleteFileA(CorePath().c_str());
            RemoveDirectoryA((kInstallFolder + m_name).c_str());
        }
    }

    std::string CorePath() const { return kInstallFolder + m_name + "\\magpie.dll"; }

    // The module copied beside this program as <name>.pxn, with the core double
    // as <install folder>\<name>\magpie.dll when withCore.
    void InstallAs(const std::string& name, bool withCore) {
        m_name = name;
        const std::string module = orvtest::ProgramFolder() + name + ".pxn";
        ASSERT_TRUE(CopyFileA((WindowsFolder() + "PLT470.pxn").c_str(), module.c_str(), FALSE)) << GetLastError();
        DeleteFileA(CorePath().c_str());
        if (!withCore) return;
        orvtest::CopyFixture(kDoubleFile, CorePath());
        // Our own reference: the double's record outlives each driver instance.
        m_double = LoadLibraryA(CorePath().c_str());
        ASSERT_NE(m_double, nullptr);
        m_record = Export<CoreDoubleRecordFn>(m_double, "CoreDoubleRecord");
        m_set = Export<CoreDoubleSetFn>(m_double, "CoreDoubleSet");
        m_driverOf = Export<CoreDoubleDriverFn>(m_double, "CoreDoubleDriver");
        Export<CoreDoubleResetFn>(m_double, "CoreDoubleReset")();
    }
    void Load() { ASSERT_EQ(m_load(nullptr, m_name.c_str(), &m_driver, kLoadByName), 0); }
    // Load, PIX_DRV_NDRIVER and PIX_DRV_SDRIVER, each expected to succeed.
    void Start() {
        Load();
        ASSERT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
        ASSERT_EQ(Send(PIX_DRV_SDRIVER, 0, 0), 0);
    }
    void End() {
        EXPECT_EQ(Send(PIX_DRV_EDRIVER, 0, 0), 0);
        EXPECT_EQ(m_unload(&m_driver), 0);
    }
    // One case of a table that scans: its batch, recorder, driver and core
    // double end, so that the next case installs afresh.
    void EndScanningCase() {
        EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
        UnlinkRecorder();
        End();
        m_driver = {};
        FreeLibrary(m_double);
        m_double = nullptr;
    }
    std::string Record() const { return m_record ? m_record() : ""; }
    // A log line of this module at a library level (the system's trace is 1, its errors 3).
    std::string Line(int libraryLevel, const std::string& text) const {
        return "L" + std::to_string(libraryLevel) + " " + m_name + ".pxn: " + text;
    }

    void Link() { RuntimeApplicationTest::Link(&RecorderEntry); }
    std::vector<uint8_t> ReadPage(int* endCode) { return RuntimeApplicationTest::ReadPage(endCode, 700); }

    HMODULE m_double = nullptr;
    CoreDoubleRecordFn m_record = nullptr;
    CoreDoubleSetFn m_set = nullptr;
    CoreDoubleDriverFn m_driverOf = nullptr;
    std::string m_name;
};

// Where what first occurs in text; past the end when it does not.
size_t Find(const std::string& text, const std::string& what);

}  // namespace pxntest
