// What the long batches' probe line says about this process: each count it
// prints follows what the test makes and ends, and a count it leaves out is
// one this system does not keep (printed, it would read 0 whatever leaks).
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SoakProbe.h"

namespace {

using isisscan::MeasureHoldings;
using isisscan::ProbeLine;
using isisscan::ProcessHoldings;

// The probe line's counts by name.
std::map<std::string, unsigned long long> Columns(const std::string& line) {
    std::istringstream words(line.substr(0, line.find('\n')));
    std::string word;
    words >> word;  // "probe:"
    std::map<std::string, unsigned long long> columns;
    unsigned long long value = 0;
    while (words >> word >> value) columns[word] = value;
    return columns;
}

// The temporary folder is the test's own, so that no other program's files
// come and go in it while it counts.
class SoakProbe : public testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        m_folder = std::string(temp) + "soakprobe-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        char old[MAX_PATH] = {};
        if (GetEnvironmentVariableA("TMP", old, sizeof old)) m_oldTmp = old;
        SetEnvironmentVariableA("TMP", m_folder.c_str());
    }
    void TearDown() override {
        for (const std::string& f : m_files) DeleteFileA(f.c_str());
        SetEnvironmentVariableA("TMP", m_oldTmp.empty() ? nullptr : m_oldTmp.c_str());
        RemoveDirectoryA(m_folder.c_str());
    }
    void MakeFile(const std::string& name) {
        const std::string path = m_folder + name;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        CloseHandle(file);
        m_files.push_back(path);
    }

    std::string m_folder, m_oldTmp;
    std::vector<std::string> m_files;
};

TEST_F(SoakProbe, TheLineNamesThePageAndEveryCountMeasured) {
    const ProcessHoldings h = MeasureHoldings();
    const auto columns = Columns(ProbeLine(7, h));
    EXPECT_EQ(columns.at("page"), 7u);
    EXPECT_EQ(columns.at("private"), h.privateBytes);
    EXPECT_EQ(columns.at("threads"), h.threads);
    EXPECT_EQ(columns.count("handles"), h.handles ? 1u : 0u);
    EXPECT_EQ(columns.count("gdi"), h.gdiObjects ? 1u : 0u);
    EXPECT_EQ(columns.count("user"), h.userObjects ? 1u : 0u);
    EXPECT_EQ(columns.at("temp"), 0u) << "the test's own temporary folder is empty";
    EXPECT_EQ(columns.at("spool"), 0u);
    // Handles are counted also under Wine, which keeps no count of its own.
    ASSERT_TRUE(h.handles) << "no handle count";
    EXPECT_GT(*h.handles, 0u);
}

TEST_F(SoakProbe, HandlesFollowTheEventsMadeAndClosed) {
    constexpr unsigned kEvents = 25;
    const unsigned long before = *MeasureHoldings().handles;
    std::vector<HANDLE> events;
    for (unsigned i = 0; i < kEvents; ++i) events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const unsigned long during = *MeasureHoldings().handles;
    for (HANDLE e : events) CloseHandle(e);
    const unsigned long after = *MeasureHoldings().handles;
    EXPECT_EQ(during, before + kEvents);
    EXPECT_EQ(after, before);
}

DWORD WINAPI WaitForEvent(void* event) {
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

TEST_F(SoakProbe, ThreadsFollowTheThreadsStartedAndEnded) {
    constexpr unsigned kThreads = 3;
    constexpr DWORD kEndBoundMs = 60000;  // a thread that does not end fails the test, it does not hang it
    const unsigned long before = MeasureHoldings().threads;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (unsigned i = 0; i < kThreads; ++i) threads.push_back(CreateThread(nullptr, 0, WaitForEvent, release, 0, nullptr));
    const unsigned long during = MeasureHoldings().threads;
    SetEvent(release);
    for (HANDLE t : threads) {
        EXPECT_EQ(WaitForSingleObject(t, kEndBoundMs), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    CloseHandle(release);
    EXPECT_EQ(during, before + kThreads);
    EXPECT_EQ(MeasureHoldings().threads, before);
}

// Memory a leak holds has been written to: under Wine only such pages count
// (a block committed and never touched does not).
TEST_F(SoakProbe, PrivateBytesFollowMemoryWritten) {
    constexpr SIZE_T kCommitted = 16u << 20;
    constexpr unsigned long long kSlack = 1u << 20;  // the heap's own moves beside the test's block
    const unsigned long long before = MeasureHoldings().privateBytes;
    auto* block = static_cast<unsigned char*>(VirtualAlloc(nullptr, kCommitted, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    for (SIZE_T i = 0; i < kCommitted; i += 4096) block[i] = 1;
    const unsigned long long during = MeasureHoldings().privateBytes;
    VirtualFree(block, 0, MEM_RELEASE);
    EXPECT_GE(during + kSlack, before + kCommitted);
    EXPECT_LE(during, before + kCommitted + kSlack);
}

// The spool's files are the "big*" ones, counted among all temporary files.
TEST_F(SoakProbe, TemporaryAndSpoolFilesAreCountedInTheTemporaryFolder) {
    MakeFile("one.tmp");
    MakeFile("two.tmp");
    MakeFile("big1a2.tmp");
    const ProcessHoldings h = MeasureHoldings();
    EXPECT_EQ(h.tempFiles, 3u);
    EXPECT_EQ(h.spoolFiles, 1u);
}

// A GDI or USER count is printed only where the system keeps it: then it
// follows the objects made; left out, the system's answer does not move.
TEST_F(SoakProbe, GuiCountsArePrintedOnlyWhereTheyFollowTheObjects) {
    constexpr int kObjects = 5;
    const ProcessHoldings before = MeasureHoldings();
    std::vector<HBRUSH> brushes;
    std::vector<HMENU> menus;
    for (int i = 0; i < kObjects; ++i) {
        brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
        menus.push_back(CreateMenu());
    }
    const ProcessHoldings during = MeasureHoldings();
    const DWORD gdiAnswer = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD userAnswer = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (HBRUSH b : brushes) DeleteObject(b);
    for (HMENU m : menus) DestroyMenu(m);
    const DWORD gdiAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD userAfter = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (during.gdiObjects) {
        EXPECT_EQ(*during.gdiObjects, *before.gdiObjects + kObjects);
    } else {
        EXPECT_EQ(gdiAnswer, gdiAfter) << "a GDI count that follows the objects is left out";
    }
    if (during.userObjects) {
        EXPECT_EQ(*during.userObjects, *before.userObjects + kObjects);
    } else {
        EXPECT_EQ(userAnswer, userAfter) << "a USER count that follows the objects is left out";
    }
}

DWORD WINAPI ShowSpoolBox(void* answer) {
    *static_cast<int*>(answer) = MessageBoxA(nullptr, "Disk full.", "the spool", MB_OK);
    return 0;
}

// A box the process shows after the answerer started is pressed OK and named
// on the output.
TEST_F(SoakProbe, TheBoxAnswererPressesOkOnABoxAndNamesIt) {
    isisscan::StartBoxAnswerer();
    testing::internal::CaptureStdout();
    int answer = 0;
    HANDLE shown = CreateThread(nullptr, 0, ShowSpoolBox, &answer, 0, nullptr);
    ASSERT_NE(nullptr, shown);
    const bool answered = WaitForSingleObject(shown, 30000) == WAIT_OBJECT_0;
    if (!answered) {
        // Not the answerer's: closed here so that the test ends.
        if (HWND box = FindWindowA("#32770", "the spool")) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        WaitForSingleObject(shown, 10000);
    }
    CloseHandle(shown);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(answered) << "the box was not answered within 30 s";
    EXPECT_EQ(IDOK, answer);
    EXPECT_NE(std::string::npos, printed.find("box: the spool: Disk full."))
        << printed;
}

}  // namespace
