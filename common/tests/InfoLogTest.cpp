// The levelled log writer against the logging library installed in the prefix.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "InfoLog.h"
#include "Registry.h"
#include "RegistryGuard.h"

using namespace orv;
using namespace orvtest;

namespace {

const std::string kInfoLogKey = "SOFTWARE\\Norvi Electronics Inc.\\InfoLog";

// Runs each case against a log opened afresh over a private machine key. SetUp notes how long the
// log file already is, a test writes through the Log functions, and LineWith reads the file back
// from that point. A test that changes a setting calls Reopen before relying on it. TearDown
// closes the log while m_machine still exists, since members are destroyed only after it.
class LevelledLog : public ::testing::Test {
protected:
    void SetUp() override {
        // Fatal on purpose: without the private key, the settings the tests write would land in
        // the key that other processes read.
        ASSERT_TRUE(m_machine.active());
        Reopen();
        // m_start is still 0 here, so LogText returns the whole file and its size becomes the
        // start of this test's part.
        m_start = LogText().size();
    }
    void TearDown() override { CloseInfoLog(); }

    void Reopen() {
        CloseInfoLog();
        OpenInfoLog(GetModuleHandleA(nullptr));
    }

    std::string LogText() {
        CInfoLogDll& dll = CInfoLogger::Instance().dll();
        // With no library loaded the function pointer is null and the log reads as empty.
        if (!dll.OrvInfoGetLogPathA) return {};
        char path[MAX_PATH] = {};
        dll.OrvInfoGetLogPathA(CInfoLogger::Instance().handle(), path, MAX_PATH);
        std::string text = ReadWholeFile(path);
        // A file now shorter than m_start cannot hold the earlier text in front, so it is returned
        // whole.
        return text.size() >= m_start ? text.substr(m_start) : text;
    }

    // The one line that carries the marker, without its line end.
    std::string LineWith(const std::string& marker) {
        // The file is read again on every call, so lines written since the last call are seen. No
        // match gives an empty string.
        std::istringstream lines(LogText());
        std::string line, found;
        int count = 0;
        while (std::getline(lines, line)) {
            if (line.find(marker) != std::string::npos) {
                found = line;
                ++count;
            }
        }
        // A marker must be unique within its test; this text matches no expected line, so a
        // repeated marker fails the comparison.
        if (count > 1) return "(several lines)";
        if (!found.empty() && found.back() == '\r') found.pop_back();
        return found;
    }

    size_t m_start = 0;  // what earlier tests wrote to the file is not this test's
    // The logging library's settings and the Shared Files folder, which every
    // process of the prefix reads, changed in a machine key of this process's own.
    RegistryRootOfItsOwn m_machine{HKEY_LOCAL_MACHINE, {kMakerKey, kSharedFilesKey, kInfoLogKey, kWindowsVersionKey}};
};

TEST_F(LevelledLog, LibraryIsFoundAndTheMainThreadNamed) {
    ASSERT_NE(0u, CInfoLogger::Instance().handle()) << "orvinfolog.dll from the Shared Files folder";
    char name[32] = {};
    CInfoLogger::Instance().dll().OrvInfoGetThreadNameA(CInfoLogger::Instance().handle(), name, sizeof(name), 0);
    EXPECT_STREQ("MAIN", name);
    LogTrace("named-thread-%d", 1);
    EXPECT_NE(std::string::npos, LineWith("named-thread-1").find(" MAIN L1 "));
}

// The whole line as the service tool reads it: "yyyy/mm/dd hh:mm:ss.mmm pid:tid
// thread Llevel module: text" and a CR LF; an unnamed thread shows "-".
TEST_F(LevelledLog, LinesCarryTheTimeProcessThreadLevelAndModule) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // The lines carry the file name only, so the folder is cut off after the last backslash.
    const std::string module = strrchr(exe, '\\') ? strrchr(exe, '\\') + 1 : exe;
    const std::string pid = std::to_string(GetCurrentProcessId());
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    LogTrace("shape-%d", 7);
    DWORD otherThread = 0;
    // This thread never gets a name, hence the "-" expected below. The immediate join makes
    // otherThread readable and the line written before the checks.
    std::thread([&otherThread] {
        otherThread = GetCurrentThreadId();
        LogError("shape-%s", "unnamed");
    }).join();
    GetLocalTime(&after);

    const std::string line = LineWith("shape-7");
    // The stamp takes 23 characters, 10 for the date, a space and 12 for the time. A shorter line
    // must stop here, because substr(23) throws when the line has fewer.
    ASSERT_GE(line.size(), 24u) << line;
    EXPECT_EQ(" " + pid + ":" + std::to_string(GetCurrentThreadId()) + " MAIN L1 " + module + ": shape-7",
              line.substr(23));
    EXPECT_EQ(" " + pid + ":" + std::to_string(otherThread) + " - L3 " + module + ": shape-unnamed",
              LineWith("shape-unnamed").substr(23));
    // Checked on the raw text, since LineWith drops the line end.
    EXPECT_NE(std::string::npos, LogText().find("shape-7\r\n"));

    // The time stamp: every digit in place, and a time between before and after.
    const std::string stamp = line.substr(0, 23);
    for (size_t i = 0; i < stamp.size(); ++i) {
        // '#' stands for a digit; the other characters are the separators at their fixed places,
        // such as '/' at 4 and 7.
        const char expected = i == 4 || i == 7 ? '/' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : i == 19 ? '.' : '#';
        if (expected == '#') EXPECT_TRUE(isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;
        else EXPECT_EQ(expected, stamp[i]) << stamp;
    }
    SYSTEMTIME written = {};
    written.wYear = static_cast<WORD>(std::stoi(stamp.substr(0, 4)));
    written.wMonth = static_cast<WORD>(std::stoi(stamp.substr(5, 2)));
    written.wDay = static_cast<WORD>(std::stoi(stamp.substr(8, 2)));
    written.wHour = static_cast<WORD>(std::stoi(stamp.substr(11, 2)));
    written.wMinute = static_cast<WORD>(std::stoi(stamp.substr(14, 2)));
    written.wSecond = static_cast<WORD>(std::stoi(stamp.substr(17, 2)));
    written.wMilliseconds = static_cast<WORD>(std::stoi(stamp.substr(20, 3)));
    FILETIME b, w, a;
    // The conversion also rejects impossible dates, such as month 13. It ignores the day of the
    // week, which stays 0 in written.
    ASSERT_TRUE(SystemTimeToFileTime(&before, &b) && SystemTimeToFileTime(&written, &w) &&
                SystemTimeToFileTime(&after, &a));
    // Equal times pass, as all three can fall in the same millisecond.
    EXPECT_LE(CompareFileTime(&b, &w), 0) << stamp;
    EXPECT_LE(CompareFileTime(&w, &a), 0) << stamp;
}

TEST_F(LevelledLog, LevelsTwoAndThreeAreExchanged) {
    // LogError must come out as L3 and LogInfo as L2, which agrees with LibraryLevel turning 2
    // into 3 and 3 into 2. A line that was never written fails too, because nothing is found in an
    // empty string.
    struct Case {
        void (*writer)(const char*, ...);
        const char* marker;
        const char* libraryLevel;
    } cases[] = {{LogTrace, "lvl-trace", " L1 "}, {LogError, "lvl-error", " L3 "},
                 {LogInfo, "lvl-info", " L2 "}, {LogDetail, "lvl-detail", " L4 "}};
    for (const Case& c : cases) {
        c.writer("%s", c.marker);
        EXPECT_NE(std::string::npos, LineWith(c.marker).find(c.libraryLevel)) << c.marker;
    }
    EXPECT_EQ(1, LibraryLevel(1));
    EXPECT_EQ(3, LibraryLevel(2));
    EXPECT_EQ(2, LibraryLevel(3));
    EXPECT_EQ(4, LibraryLevel(4));
    EXPECT_EQ(5, LibraryLevel(5));
    // A number outside the known levels falls back to 1.
    EXPECT_EQ(1, LibraryLevel(9));
}

TEST_F(LevelledLog, LongTextsAreWrittenWhole) {
    for (size_t length : {1023u, 1024u, 5000u}) {
        std::string marker = "long-" + std::to_string(length) + "-";
        // For 1023 the marker takes 10 characters, then come 1012 of 'a' and the closing 'Z'. A
        // text cut short loses the 'Z'.
        std::string text = marker + std::string(length - marker.size() - 1, 'a') + "Z";
        ASSERT_EQ(length, text.size());
        LogInfo("%s", text.c_str());
        std::string line = LineWith(marker);
        ASSERT_GE(line.size(), length) << length;
        EXPECT_EQ(text, line.substr(line.size() - length)) << length;
    }
}

TEST_F(LevelledLog, LastErrorSurvivesEveryWriter) {
    // 0 is included to catch a writer that leaves an error behind where there was none.
    for (DWORD code : {0ul, 5ul, 1234ul}) {
        SetLastError(code);
        LogTrace("keep %lu", code);
        LogError("keep %lu", code);
        LogInfo("keep %lu", code);
        LogDetail("keep %lu", code);
        IsLogEnabled(5);
        EXPECT_EQ(code, GetLastError());
    }
    // Levels off: the writers return after the query, still without touching the error.
    SetHklmDword(kInfoLogKey, "Levels", 0x02);
    Reopen();
    // Set after Reopen, whose own system calls may change the error, and checked before LineWith
    // reads the file.
    SetLastError(4321);
    LogError("should-not-appear");
    EXPECT_EQ(4321u, GetLastError());
    EXPECT_EQ("", LineWith("should-not-appear"));
}

TEST_F(LevelledLog, OnlyTheLevelsThatAreOnAreWritten) {
    // Bit n switches library level n on: 0x02 is level 1, 0x08 level 3. LogInfo goes out as level
    // 2, whose bit 0x04 is clear.
    SetHklmDword(kInfoLogKey, "Levels", 0x02 | 0x08);  // library levels 1 and 3
    Reopen();
    EXPECT_TRUE(IsLogEnabled(kLogTrace));
    EXPECT_TRUE(IsLogEnabled(kLogError));
    EXPECT_FALSE(IsLogEnabled(kLogInfo));
    EXPECT_FALSE(IsLogEnabled(kLogData));
    LogInfo("off-info");
    LogError("on-error");
    EXPECT_EQ("", LineWith("off-info"));
    EXPECT_NE("", LineWith("on-error"));
}

TEST_F(LevelledLog, MissingLibraryLeavesTheModuleSilentWithoutLocking) {
    SetHklmString(kSharedFilesKey, nullptr, "C:\\orvtest\\no-logging-here");
    Reopen();
    EXPECT_EQ(0u, CInfoLogger::Instance().handle());
    EXPECT_FALSE(IsLogEnabled(kLogTrace));
    EXPECT_EQ(-1, CInfoLogger::Instance().SetThreadName("Scan"));

    // Another thread holds the log lock: a silent writer must not wait for it.
    std::atomic<bool> held{false}, release{false};
    // The lock stays held until release is set, which happens only after both writers return. A
    // writer that waited for it would therefore hang the test rather than fail a check.
    std::thread holder([&] {
        CLogLock::Holder hold(CInfoLogger::Instance().lock());
        held = true;
        while (!release) Sleep(1);
    });
    while (!held) Sleep(1);
    SetLastError(77);
    LogTrace("nobody listens %d", 1);
    LogError("nobody listens %d", 2);
    // Must not become an ASSERT: leaving the test before the join would destroy a running thread
    // object and end the program.
    EXPECT_EQ(77u, GetLastError());
    release = true;
    holder.join();
}

TEST_F(LevelledLog, ConcurrentWritersNeverShareALine) {
    constexpr int kThreads = 4, kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                LogInfo("race t%d i%03d %s end", t, i, std::string(300, static_cast<char>('a' + t)).c_str());
        });
    }
    for (auto& th : threads) th.join();
    std::istringstream lines(LogText());
    std::string line;
    int seen = 0;
    while (std::getline(lines, line)) {
        size_t at = line.find("race t");
        if (at == std::string::npos) continue;
        ++seen;
        char who = line[at + 6];
        // In "race t2 i007 ccc..." the thread digit is at offset 6 and the filler starts at 13.
        // Digit 2 calls for 300 of 'c', so a piece of another thread's text shows. The '\r'
        // remains because getline removes only the '\n'.
        std::string expected = std::string(300, static_cast<char>('a' + (who - '0'))) + " end\r";
        EXPECT_EQ(expected, line.substr(at + 13)) << line;
    }
    // 4 threads of 50 lines make 200. A lost line, or two run together into one, lowers the count.
    EXPECT_EQ(kThreads * kLines, seen);
}

}  // namespace
