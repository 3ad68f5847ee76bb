// No exception leaves DS_Entry: the wrapper's copy whose allocations fail on
// request (common/tests/FailingAllocation.cpp) answers an application whose
// page it cannot keep with TWRC_FAILURE and TWCC_LOWMEMORY, and the next page
// is served whole.
#include <cstring>
#include <string>
#include <vector>

#include "WrapperHarness.h"

namespace dstest {
namespace nomemory {

constexpr TW_UINT32 kColumns = 40;
constexpr TW_UINT32 kRowBytes = 120;
constexpr TW_UINT32 kPreferred = 100 * kRowBytes;
constexpr const char* kFailingWrapper = "PLT470_failing.ds";

const StripAnswer kThreeStrips[] = {
    {100, kColumns, kRowBytes, TWRC_SUCCESS, 0x11, 0},
    {100, kColumns, kRowBytes, TWRC_SUCCESS, 0x22, 0},
    {37, kColumns, kRowBytes, TWRC_XFERDONE, 0x33, 0},
};

class NoMemory : public WrapperHarness {
protected:
    NoMemory() : WrapperHarness("TWTEST6") {}

    void LoadFailingCopy() {
        Fixture fixture;
        fixture.wrapper = kFailingWrapper;
        InstallAndLoad(fixture);
        m_failAfter = Export<void(__cdecl*)(long)>(m_wrapper, "OrvFailAllocationAfter");
        m_failed = Export<long(__cdecl*)()>(m_wrapper, "OrvFailedAllocations");
        ASSERT_NE(m_failAfter, nullptr);
        ASSERT_NE(m_failed, nullptr);
        AddCapAnswer(Source(), ICAP_XFERMECH, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_MEMORY));
        AddCapAnswer(Source(), ICAP_AUTOSIZE, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWAS_AUTO));
        Source().setup = TW_SETUPMEMXFER{kRowBytes, 4 * kPreferred, kPreferred};
        Source().imageInfo.ImageWidth = 999;
        Source().imageInfo.ImageLength = 999;
    }
    void ScriptPage() {
        std::memcpy(Source().strips, kThreeStrips, sizeof kThreeStrips);
        Source().stripCount = 3;
        Source().nextStrip = 0;
        Source().callCount = 0;
    }
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info) {
        std::memset(info, 0xEE, sizeof *info);
        return Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info);
    }
    TW_UINT16 Strip(TW_IMAGEMEMXFER* xfer, std::vector<uint8_t>* buffer) {
        buffer->assign(kPreferred, 0xAA);
        std::memset(xfer, 0, sizeof *xfer);
        xfer->Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, kPreferred, TwAddr(buffer->data())};
        return Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
    }
    TW_UINT16 Condition() {
        TW_STATUS status{0xFFFF, 0};
        EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status));
        return status.ConditionCode;
    }
    void EndTransfer() {
        TW_PENDINGXFERS pending{};
        Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    }
    // The page as the source gave it: 237 rows, then its three strips. Without
    // room for the transfer object the call passes on, and the source's
    // provisional size (999) comes with the same strips.
    void ExpectWholePage(const TW_IMAGEINFO& info, const char* when, bool provisionalAllowed) {
        if (provisionalAllowed && info.ImageLength == 999) {
            EXPECT_EQ(0, Source().nextStrip) << when << ": nothing was read ahead";
        } else {
            EXPECT_EQ(237, info.ImageLength) << when;
            EXPECT_EQ(static_cast<TW_INT32>(kColumns), info.ImageWidth) << when;
        }
        for (const StripAnswer& s : kThreeStrips) {
            TW_IMAGEMEMXFER xfer;
            std::vector<uint8_t> buffer;
            EXPECT_EQ(s.rc, Strip(&xfer, &buffer)) << when;
            EXPECT_EQ(s.rows, xfer.Rows) << when;
            EXPECT_EQ(s.fill, buffer[0]) << when;
        }
    }

    void (__cdecl* m_failAfter)(long) = nullptr;
    long (__cdecl* m_failed)() = nullptr;
};

// Every allocation of the pre-read in turn fails, and all after it: the
// application gets the whole page or TWRC_FAILURE with TWCC_LOWMEMORY, never
// a short page as a success, and after its MSG_ENDXFER the next page comes whole.
TEST_F(NoMemory, APageThatCannotBeKeptFailsWithLowMemory) {
    LoadFailingCopy();
    int failedCalls = 0, failedWhileKeepingStrips = 0;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 2000) << "the pre-read never got through";
        ScriptPage();
        TW_IMAGEINFO info;
        m_failAfter(n);
        const TW_UINT16 rc = ImageInfo(&info);
        const long failed = m_failed();
        m_failAfter(-1);
        const std::string when = "allocation " + std::to_string(n);
        if (rc == TWRC_SUCCESS) {
            ExpectWholePage(info, when.c_str(), true);
        } else {
            EXPECT_EQ(TWRC_FAILURE, rc) << when;
            EXPECT_EQ(TWCC_LOWMEMORY, Condition()) << when;
            EXPECT_GT(failed, 0) << when;
            ++failedCalls;
            if (Source().nextStrip > 0) ++failedWhileKeepingStrips;
            TW_IMAGEINFO again;
            if (Source().nextStrip > 0) {
                EXPECT_EQ(TWRC_FAILURE, ImageInfo(&again)) << when << ": the page's strips are gone";
            }
        }
        EndTransfer();
        if (failed == 0) break;

        // Memory is back: the next page is read and served whole.
        ScriptPage();
        ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info)) << when;
        ExpectWholePage(info, (when + ", next page").c_str(), false);
        EndTransfer();
    }
    EXPECT_GT(failedCalls, 0) << "no allocation of the pre-read failed";
    EXPECT_GT(failedWhileKeepingStrips, 0) << "no failure came while strips were kept";
}

// Strips asked for without the image information go on to the source
// through a forward transfer object. Every allocation of that request in
// turn fails: the application gets the source's own strip in its own record
// (also when the forward object itself could not be made) or TWRC_FAILURE
// with TWCC_LOWMEMORY, never a success with nothing passed on.
TEST_F(NoMemory, AStripWithoutRoomForItsForwardObjectStillReachesTheSource) {
    LoadFailingCopy();
    int passedOnDespiteAFailure = 0;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 2000) << "the request never got through";
        ScriptPage();
        TW_IMAGEMEMXFER xfer;
        std::vector<uint8_t> buffer;
        const int before = Source().callCount;
        m_failAfter(n);
        const TW_UINT16 rc = Strip(&xfer, &buffer);
        const long failed = m_failed();
        m_failAfter(-1);
        const std::string when = "allocation " + std::to_string(n);
        std::vector<CallRecord> strips;
        for (const CallRecord& r : CallsSince(before)) {
            if (r.dat == DAT_IMAGEMEMXFER) strips.push_back(r);
        }
        if (rc == TWRC_SUCCESS) {
            ASSERT_EQ(1u, strips.size()) << when << ": the strip came from the source";
            EXPECT_EQ(reinterpret_cast<uintptr_t>(&xfer), strips[0].data) << when << ": in the application's record";
            EXPECT_EQ(kThreeStrips[0].rows, xfer.Rows) << when;
            EXPECT_EQ(kThreeStrips[0].fill, buffer[0]) << when;
            if (failed > 0) ++passedOnDespiteAFailure;
        } else {
            EXPECT_EQ(TWRC_FAILURE, rc) << when;
            EXPECT_EQ(TWCC_LOWMEMORY, Condition()) << when;
            EXPECT_GT(failed, 0) << when;
        }
        // Disabling ends the transfer object, so the next request makes its own.
        TW_USERINTERFACE ui{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        if (failed == 0) break;
    }
    EXPECT_GT(passedOnDespiteAFailure, 0) << "no strip went on while an allocation failed";
}

// The condition belongs to the call that failed: any later call clears it,
// and a status request without one reaches the wrapped data source.
TEST_F(NoMemory, TheConditionIsTheFailedCallsOnly) {
    LoadFailingCopy();
    ScriptPage();
    TW_IMAGEINFO info;
    m_failAfter(0);
    ASSERT_EQ(TWRC_FAILURE, ImageInfo(&info));
    m_failAfter(-1);
    TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_ONEVALUE, 0};
    Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap);
    const int before = Source().callCount;
    TW_STATUS status{0xFFFF, 0};
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    EXPECT_NE(TWCC_LOWMEMORY, status.ConditionCode);
    ASSERT_EQ(before + 1, Source().callCount) << "the status request went on";
    EXPECT_EQ(DAT_STATUS, Source().calls[before].dat);
}

// Without memory for its own records the wrapper does not load, and the
// process goes on (the allocations of its attach fail one after another).
TEST_F(NoMemory, AnAttachWithoutMemoryFailsTheLoad) {
    Fixture fixture;
    fixture.wrapper = kFailingWrapper;
    Install(fixture);
    bool refused = false;
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 500) << "the attach never got through";
        SetEnvironmentVariableA("ORV_FAIL_ALLOCATION_AFTER", std::to_string(n).c_str());
        const HMODULE module = Load();
        SetEnvironmentVariableA("ORV_FAIL_ALLOCATION_AFTER", nullptr);
        if (!module) {
            refused = true;
            continue;
        }
        const long failed = Export<long(__cdecl*)()>(module, "OrvFailedAllocations")();
        Export<void(__cdecl*)(long)>(module, "OrvFailAllocationAfter")(-1);
        Unload();
        if (failed == 0) break;
    }
    EXPECT_TRUE(refused) << "no allocation of the attach failed";
}

}  // namespace nomemory
}  // namespace dstest
