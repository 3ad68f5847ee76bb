// Hopper.dll with [PFS] SMP272=1 in the PFS.ini beside it: a copy of its own
// in this program's folder, since the switch is read once per process (its
// absence is feeder_tests' case). The host driver is the installed simulated
// one, loaded by name through the ISIS runtime.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CoreDoubles.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

using namespace orv;
using namespace orv::isis;
using namespace feedertest;

namespace {

// Each pass: a feeder control on the host driver, then its tag read through it.
TEST(Smp272, TheHostLoadsWithoutAllowAllAndTheSwitchIsReadOnce) {
    const std::string pfs = ProgramFolder() + "PFS.ini";
    ASSERT_EQ(GetPrivateProfileIntA("PFS", "SMP272", 0, pfs.c_str()), 1) << pfs;
    HMODULE qd1 = LoadLibraryA(runtime::kKitRuntimeLibrary);
    ASSERT_NE(qd1, nullptr);
    auto allowAllCalls = Export<int32_t(ORV_STDCALL*)()>(qd1, "Qd1AllowAllCalls");
    ASSERT_NE(allowAllCalls, nullptr);
    HMODULE hopper = LoadLibraryA((ProgramFolder() + "Hopper.dll").c_str());
    ASSERT_NE(hopper, nullptr);
    auto create = Export<HRESULT(ORV_STDCALL*)(IUnknown**)>(hopper, "CreateHopper");
    ASSERT_NE(create, nullptr);

    // The second pass has SMP272=0 in the file: read once, it is still set.
    for (const char* fileValue : {"1", "0"}) {
        ASSERT_TRUE(WritePrivateProfileStringA("PFS", "SMP272", fileValue, pfs.c_str()));
        const int32_t before = allowAllCalls();
        CAdapter adapter;
        IUnknown* unknown = nullptr;
        ASSERT_EQ(create(&unknown), S_OK);
        auto* feeder = static_cast<IHopper*>(unknown);
        EXPECT_EQ(feeder->Init(adapter.Unknown()), 0) << "SMP272 in the file: " << fileValue;
        int32_t width = -1;
        EXPECT_EQ(feeder->DrvSend(PIX_TAG_GET_LONG, TAG_IMAGEWIDTH, Ptr(&width)), 0) << "the host answers";
        EXPECT_GE(width, 0);
        EXPECT_EQ(allowAllCalls(), before) << "no PixDrvLoadAllowAll; SMP272 in the file: " << fileValue;
        feeder->UnInit();
        feeder->Release();
    }
    WritePrivateProfileStringA("PFS", "SMP272", "1", pfs.c_str());
    FreeLibrary(hopper);
    FreeLibrary(qd1);
}

}  // namespace
