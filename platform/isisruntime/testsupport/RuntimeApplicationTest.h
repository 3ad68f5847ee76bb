// Test base: the application side of the ISIS runtime. Loads pixdfltn.dll,
// sends messages to one driver handle, links a recording driver behind it
// and reads pages through the stack, page and zone messages.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orvtest {

inline int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

template <typename Fn>
Fn Ordinal(HMODULE module, int ordinal) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

class RuntimeApplicationTest : public ::testing::Test {
protected:
    void OpenRuntime() {
        namespace rt = orv::isis::runtime;
        m_runtime = LoadLibraryA(rt::kDefaultLibrary);
        ASSERT_NE(m_runtime, nullptr);
        m_load = Ordinal<rt::PixDrvLoadFn>(m_runtime, rt::kOrdLoad);
        m_init = Ordinal<rt::PixDrvInitializeFn>(m_runtime, rt::kOrdInitialize);
        m_unload = Ordinal<rt::PixDrvUnloadFn>(m_runtime, rt::kOrdUnload);
        ASSERT_TRUE(m_load && m_init && m_unload);
    }

    // Unlinks the recording driver; the test ends its own driver before this.
    void UnlinkRecorder() {
        if (!m_recorder.entry) return;
        if (m_driver.entry) Send(orv::isis::PIX_DRV_SETNEXT, 0, 0);
        m_unload(&m_recorder);
        m_recorder = {};
    }

    void CloseRuntime() {
        if (m_runtime) FreeLibrary(m_runtime);
        m_runtime = nullptr;
    }

    int32_t Send(uint16_t msg, int32_t p1, int32_t p2) { return m_driver.entry(m_driver.data, msg, p1, p2); }

    // A recording driver behind the driver under test: it receives what the
    // driver sends on to the next driver of its chain.
    void Link(orv::isis::PixEntryFn recorder) {
        using namespace orv::isis;
        ASSERT_EQ(m_load(nullptr, reinterpret_cast<const void*>(recorder), &m_recorder, kLoadByEntry), 0);
        ASSERT_EQ(m_init(&m_recorder, nullptr, 0), 0);
        ASSERT_EQ(Send(PIX_DRV_SETNEXT, Ptr(&m_recorder), 0), 0);
    }

    // One page as an application reads it, in pieces of chunk bytes: the
    // page's bytes, and the code that ended it. The zone handle is handed back
    // for tests of where the runtime points it.
    std::vector<uint8_t> ReadPage(int* endCode, uint16_t chunk = 8192, orv::isis::PixDrvHandle* zoneOut = nullptr) {
        using namespace orv::isis;
        constexpr uint16_t kWait = 42;  // the wait word the drivers of this system expect
        PixDrvHandle stack{}, page{}, zone{};
        std::vector<uint8_t> bytes;
        EXPECT_EQ(Send(PIX_DRV_NSTACK, 0, Ptr(&stack)), 0);
        EXPECT_EQ(Send(PIX_DRV_NPAGE, 0, Ptr(&page)), 0);
        EXPECT_EQ(Send(PIX_DRV_NZONE, 0, Ptr(&zone)), 0);
        if (zoneOut) *zoneOut = zone;
        EXPECT_EQ(zone.entry(zone.data, PIX_DRV_FORWARD, 0, 0), 0);
        EXPECT_EQ(zone.entry(zone.data, PIX_DRV_NDATA, 0, 0), 0);
        std::vector<uint8_t> buf(chunk);
        for (;;) {
            const int32_t n = zone.entry(zone.data, PIX_DRV_DATA, MakeDataArg(chunk, kWait), Ptr(buf.data()));
            if (n < 0) {
                *endCode = DataErrorCode(n);
                break;
            }
            bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
        }
        EXPECT_EQ(zone.entry(zone.data, PIX_DRV_EZONE, 0, 0), 0);
        EXPECT_EQ(page.entry(page.data, PIX_DRV_EPAGE, 0, 0), 0);
        EXPECT_EQ(stack.entry(stack.data, PIX_DRV_ESTACK, 0, 0), 0);
        return bytes;
    }

    // PIX_DRV_STACK: the driver's answer whether a page is loaded.
    int32_t PageLoaded() {
        int32_t answer = 0;
        EXPECT_EQ(Send(orv::isis::PIX_DRV_STACK, 1, Ptr(&answer)), 0);
        return answer;
    }

    HMODULE m_runtime = nullptr;
    orv::isis::runtime::PixDrvLoadFn m_load = nullptr;
    orv::isis::runtime::PixDrvInitializeFn m_init = nullptr;
    orv::isis::runtime::PixDrvUnloadFn m_unload = nullptr;
    orv::isis::PixDrvHandle m_driver{}, m_recorder{};
};

}  // namespace orvtest
