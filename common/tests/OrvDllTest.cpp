// The holders: load once, bind in order, keep the module after a failed bind.
#include <gtest/gtest.h>

#include "OrvDll.h"
#include "RegistryGuard.h"

using namespace orv;

namespace {

// The second entry point's name is chosen by the test, so a bind can fail after the first one has
// succeeded.
class ProbeDll : public COrvDll {
public:
    explicit ProbeDll(std::string path, const char* second = "ProbeTwo") : m_path(std::move(path)), m_second(second) {}
    int32_t resolve() override {
        // Binding stops at the first failure, and the error is converted at once because another
        // system call in between could replace the thread's last error.
        if (!bind(one, "ProbeOne") || !bind(two, m_second)) return LastErrorAsHresult();
        return 0;
    }
    const char* dll_path(char* buffer) override {
        strcpy(buffer, m_path.c_str());
        return buffer;
    }
    int(WINAPI* one)() = nullptr;
    int(WINAPI* two)(int) = nullptr;

private:
    std::string m_path;
    const char* m_second;
};

std::string ProbePath() { return orvtest::ProgramFolder() + "orvprobe.dll"; }

TEST(OrvDll, LoadTwiceLoadsOnceAndUnloadFrees) {
    // Were the library already loaded here, the null checks below would say nothing about this
    // holder's own reference.
    ASSERT_EQ(nullptr, GetModuleHandleA("orvprobe.dll"));
    {
        ProbeDll dll(ProbePath());
        EXPECT_EQ(0, dll.load());
        HMODULE first = dll.module();
        EXPECT_EQ(0, dll.load());
        EXPECT_EQ(first, dll.module());
        EXPECT_EQ(1, dll.one());
        EXPECT_EQ(42, dll.two(21));
        // One unload has to undo both loads.
        EXPECT_EQ(0, dll.unload());
        EXPECT_EQ(nullptr, GetModuleHandleA("orvprobe.dll")) << "a second load took a second reference";
        EXPECT_EQ(0, dll.unload());
    }
    {
        ProbeDll dll(ProbePath());
        ASSERT_EQ(0, dll.load());
    }
    EXPECT_EQ(nullptr, GetModuleHandleA("orvprobe.dll")) << "the destructor must free the library";
}

TEST(OrvDll, MissingEntryPointKeepsModuleAndEarlierBindings) {
    ProbeDll dll(ProbePath(), "ProbeThree");
    // 0x7F is 127, the system's error for a procedure not found: the probe library exports no
    // ProbeThree.
    EXPECT_EQ(static_cast<int32_t>(0x8007007F), dll.load());
    EXPECT_TRUE(dll.loaded());
    EXPECT_NE(nullptr, GetModuleHandleA("orvprobe.dll"));
    EXPECT_NE(nullptr, dll.one);
    EXPECT_EQ(nullptr, dll.two);
    EXPECT_EQ(0, dll.unload());
    EXPECT_EQ(nullptr, GetModuleHandleA("orvprobe.dll"));
}

TEST(OrvDll, MissingFileLeavesHolderEmpty) {
    ProbeDll plain(orvtest::ProgramFolder() + "no_such_probe.dll");
    // 0x7E is 126, module not found, which tells a missing file from a missing entry point.
    EXPECT_EQ(static_cast<int32_t>(0x8007007E), plain.load());
    EXPECT_FALSE(plain.loaded());

    class SharedProbe : public COrvDll2 {
    public:
        int32_t resolve() override { return 0; }
        // The buffer stays untouched here, so the path is to be had only from the return value.
        const char* dll_path(char*) override { return "no_such_shared_probe.dll"; }
    } shared;
    EXPECT_EQ(static_cast<int32_t>(0x8007007E), shared.load());
    EXPECT_FALSE(shared.loaded());
}

TEST(OrvDll, ErrorConversion) {
    // Zero stays zero, and other codes keep only their low 16 bits under 0x80070000: 0x12345 gives
    // 0x2345, hence 0x80072345.
    struct Case {
        DWORD error;
        int32_t hr;
    } cases[] = {{0, 0}, {2, static_cast<int32_t>(0x80070002)}, {127, static_cast<int32_t>(0x8007007F)},
                 {0x12345, static_cast<int32_t>(0x80072345)}};
    for (const Case& c : cases) {
        SetLastError(c.error);
        EXPECT_EQ(c.hr, LastErrorAsHresult()) << c.error;
    }
}

}  // namespace
