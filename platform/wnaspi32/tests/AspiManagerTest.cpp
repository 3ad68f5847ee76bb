// The installed ASPI manager (system folder) freed by its caller as soon as a
// request completes: the request's worker must not run on in the freed library.
#include <gtest/gtest.h>
#include <windows.h>

#include "orv/AspiApi.h"

namespace {

TEST(AspiManager, FreedRightAfterEachCompletionItsWorkersNeverRunOnInIt) {
    // One processor, and this thread above the workers: the completion's event hands the processor straight back
    // here, so the library is freed while the worker is still between setting the event and returning.
    SetProcessAffinityMask(GetCurrentProcess(), 1);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(nullptr, done);
    for (int round = 0; round < 200; ++round) {
        HMODULE aspi = LoadLibraryA("wnaspi32.dll");
        ASSERT_NE(nullptr, aspi) << GetLastError();
        auto send = reinterpret_cast<OrvSendAspi32Command>(reinterpret_cast<void*>(GetProcAddress(aspi, "SendASPI32Command")));
        ASSERT_NE(nullptr, send);
        // Adapter 1, target 7 (\\.\USBSCAN15): no device file, so the worker ends at once with a selection time-out.
        OrvSrbExecScsiCmd srb{};
        srb.SRB_Cmd = ORV_SC_EXEC_SCSI_CMD;
        srb.SRB_HaId = 1;
        srb.SRB_Target = 7;
        srb.SRB_Flags = ORV_SRB_EVENT_NOTIFY;
        srb.SRB_PostProc = done;
        srb.SRB_CDBLen = 6;
        ASSERT_EQ(unsigned(ORV_SS_PENDING), send(&srb)) << round;
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 10000)) << round;
        EXPECT_EQ(ORV_SS_ERR, srb.SRB_Status) << round;
        EXPECT_EQ(ORV_HASTAT_SEL_TO, srb.SRB_HaStat) << round;
        FreeLibrary(aspi);
    }
    CloseHandle(done);
}

}  // namespace
