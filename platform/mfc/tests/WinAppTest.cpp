// The application object of a module: started by the attach, ended by the detach.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using InstanceFn = HINSTANCE(WINAPI*)();

std::string Events() {
    char text[256] = {};
    GetEnvironmentVariableA("MFCPROBE_EVENTS", text, sizeof(text));
    return text;
}

void ClearProbeEnvironment() {
    SetEnvironmentVariableA("MFCPROBE_EVENTS", nullptr);
    SetEnvironmentVariableA("MFCPROBE_REFUSE", nullptr);
}

TEST(ApplicationObject, StartsAtAttachWithTheModuleAndEndsAtDetach) {
    ClearProbeEnvironment();
    HMODULE module = LoadLibraryA("mfcprobe.dll");
    ASSERT_NE(nullptr, module) << GetLastError();
    EXPECT_EQ("init", Events());
    auto instance = reinterpret_cast<InstanceFn>(reinterpret_cast<void*>(GetProcAddress(module, "ProbeInstanceHandle")));
    auto appInstance = reinterpret_cast<InstanceFn>(reinterpret_cast<void*>(GetProcAddress(module, "ProbeAppInstance")));
    ASSERT_NE(nullptr, instance);
    ASSERT_NE(nullptr, appInstance);
    EXPECT_EQ(module, instance());
    EXPECT_EQ(module, appInstance());

    // A second load of the same module starts nothing again.
    HMODULE again = LoadLibraryA("mfcprobe.dll");
    EXPECT_EQ(module, again);
    FreeLibrary(again);
    EXPECT_EQ("init", Events());

    FreeLibrary(module);
    EXPECT_EQ("init,exit", Events());
}

TEST(ApplicationObject, ARefusedOrFailedStartUpKeepsTheModuleFromLoading) {
    // "1": InitInstance answers FALSE; "t": it throws, which the loader's call
    // must not see.
    for (const char* refuse : {"1", "t"}) {
        SCOPED_TRACE(refuse);
        ClearProbeEnvironment();
        SetEnvironmentVariableA("MFCPROBE_REFUSE", refuse);
        HMODULE module = LoadLibraryA("mfcprobe.dll");
        const DWORD error = GetLastError();
        EXPECT_EQ(nullptr, module);
        EXPECT_EQ(static_cast<DWORD>(ERROR_DLL_INIT_FAILED), error);
        EXPECT_EQ("init,exit", Events());
        if (module) FreeLibrary(module);
    }
    ClearProbeEnvironment();
}

}  // namespace
