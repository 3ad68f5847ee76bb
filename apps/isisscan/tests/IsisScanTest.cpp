// isisscan as a user runs it: the installed program, the kit's test driver
// beside this test, page files read back as TIFF.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "Options.h"
#include "ProgramRun.h"
#include "RoadFiles.h"
#include "RoadPlaces.h"
#include "TestDriver.h"

namespace {
using orvtest::kIsisScan;
// Longest time one run of isisscan may take, 60 seconds. The About test adds the dialog wait to
// it, because the run on its second thread may use up the whole bound.
constexpr DWORD kRunTimeoutMs = 60000;

// Where the test program lies, up to and including the last backslash, so a file name can be
// appended directly: "C:\t\x.exe" gives "C:\t\". Without a backslash npos + 1 wraps to 0 and the
// result is empty.
std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

using RunResult = orvtest::ProgramRun;

// isisscan with its output in a file of its own; a box it shows ends it,
// unless the test answers its dialogs.
RunResult RunIsisScan(const std::string& arguments, bool endAtBox = true) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The thread id keeps the output files of runs on different threads apart, as the About test
    // starts its run on a second thread. Runs on one thread follow each other and can share the
    // name.
    const std::string output = std::string(temp) + "isisscan-test-" + std::to_string(GetCurrentThreadId()) + ".txt";
    RunResult run = orvtest::RunProgram(std::string("\"") + kIsisScan + "\" " + arguments, output, kRunTimeoutMs, endAtBox);
    DeleteFileA(output.c_str());
    return run;
}

// The text of the log file the run's isisscan process wrote (the image's log
// folder); empty when that process wrote none.
std::string ProcessLog(const RunResult& run) { return orvtest::ProgramLogText(run, "isisscan"); }

using orvtest::ReadTiff;
using orvtest::Tiff;

// Gives its tests an output folder without the first three TIFF pages and m_driver, the start of a
// command line that ends in a space so that a test can append its own options.
class IsisScanRun : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_out = std::string(temp) + "isisscan-test";
        CreateDirectoryA(m_out.c_str(), nullptr);
        // The folder outlives the test, so pages of an earlier run must go first: a leftover would
        // pass for a new page, or break the checks that page 2 or 3 was not written. JPEG files
        // are not covered here.
        for (int i = 1; i <= 3; ++i) DeleteFileA(Page(i).c_str());
        m_driver = "--driver \"" + ProgramFolder() + "testdrv.pxn\" --out \"" + m_out + "\" ";
    }
    // The number is padded to four digits, so Page(1) ends in "\page0001.tif" and Page(1, ".jpg")
    // in "\page0001.jpg".
    std::string Page(int n, const char* ext = ".tif") {
        char name[32];
        std::snprintf(name, sizeof name, "\\page%04d%s", n, ext);
        return m_out + name;
    }
    std::string m_out, m_driver;
};
}  // namespace

TEST_F(IsisScanRun, ScansTwoPagesIntoUncompressedTiffs) {
    // The tags use TIFF numbers: 258 is bits per sample, 262 the photometric interpretation, 282
    // and 283 the two resolutions. At one byte a pixel, 64 x 40 makes the 2560 bytes expected
    // below.
    const RunResult run = RunIsisScan(m_driver + "--tag 258=8 --tag 262=1 --tag 282=300 --tag 283=300");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("page 1: 64 x 40, 8 bit, 2560 bytes"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("page 2: 64 x 40, 8 bit, 2560 bytes"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("2 page(s)"), std::string::npos) << run.output;
    for (int page = 1; page <= 2; ++page) {
        const Tiff t = ReadTiff(Page(page));
        ASSERT_TRUE(t.ok) << page;
        EXPECT_EQ(t.fields.at(256), 64u);
        EXPECT_EQ(t.fields.at(257), 40u);
        EXPECT_EQ(t.fields.at(258), 8u);
        EXPECT_EQ(t.fields.at(259), 1u) << "uncompressed";
        EXPECT_EQ(t.fields.at(262), 1u) << "black is zero";
        EXPECT_EQ(t.fields.at(279), 2560u);
        EXPECT_EQ(t.Rational(282), 300u);
        // With 64 bytes a line, byte 69 is column 5 of the second line. It must be 5 * 4 + 1 = 21
        // on page 1 and 22 on page 2, which catches a wrong line length as well as swapped pages.
        EXPECT_EQ(t.Strip()[64 + 5], static_cast<uint8_t>(5 * 4 + page)) << "the driver's gradient, line 2";
    }
    // The attempt that finds no more pages must not leave a file behind.
    EXPECT_EQ(GetFileAttributesA(Page(3).c_str()), INVALID_FILE_ATTRIBUTES);
}

// The page latency is measured from these lines' time stamps (bench/pagelatency).
TEST_F(IsisScanRun, LogsEachPageAskedForAndItsLastByte) {
    const RunResult run = RunIsisScan(m_driver + "--tag 258=8 --tag 262=1");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const std::string log = ProcessLog(run);
    const char* const marks[] = {"isisscan: page 1 asked for", "isisscan: page 1 last byte written, 2560 bytes",
                                 "isisscan: page 2 asked for", "isisscan: page 2 last byte written, 2560 bytes"};
    size_t at = 0;
    // Searching from the place of the previous mark checks the order too: page 1 must be written
    // to its last byte before page 2 is asked for. The marks all differ, so starting at the old
    // match cannot find it again.
    for (const char* mark : marks) {
        const size_t found = log.find(mark, at);
        ASSERT_NE(found, std::string::npos) << mark << " after byte " << at << " in:\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("isisscan: page 3"), std::string::npos);
}

TEST_F(IsisScanRun, BilevelPagesAndAPageLimit) {
    // Tag 258 is left alone, so the driver's own depth of 1 bit applies. A width of 100 is no
    // multiple of 8: 100 / 8 = 12.5 rounds up to 13 bytes a line, 520 for 40 lines. The limit of 1
    // cuts short a driver that otherwise delivers two pages.
    const RunResult run = RunIsisScan(m_driver + "--pages 1 --tag 256=100");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("1 page(s)"), std::string::npos) << run.output;
    const Tiff t = ReadTiff(Page(1));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields.at(258), 1u);
    EXPECT_EQ(t.fields.at(262), 0u) << "white is zero";
    EXPECT_EQ(t.fields.at(279), 13u * 40u) << "100 pixels in 13 bytes a line";
    EXPECT_EQ(GetFileAttributesA(Page(2).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(IsisScanRun, JpegPagesAreWrittenAsTheDriverSentThem) {
    // SetUp removes TIFF pages alone, so an earlier run's JPEG has to be deleted here or it could
    // satisfy the comparison.
    DeleteFileA(Page(1, ".jpg").c_str());
    const RunResult run = RunIsisScan(m_driver + "--pages 1 --tag 259=7");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("page 1: JPEG, 10 bytes"), std::string::npos) << run.output;
    FILE* f = std::fopen(Page(1, ".jpg").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t bytes[32] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    // The buffer is larger than the expected 10 bytes, so anything appended to the stream raises n
    // and fails here. Stopping on a mismatch also keeps memcmp within the test stream.
    ASSERT_EQ(n, sizeof kTestJpegStream);
    EXPECT_EQ(std::memcmp(bytes, kTestJpegStream, n), 0);
    EXPECT_EQ(GetFileAttributesA(Page(1).c_str()), INVALID_FILE_ATTRIBUTES) << "no TIFF for JPEG data";
    DeleteFileA(Page(1, ".jpg").c_str());
}

TEST_F(IsisScanRun, ListsTagsWithValuesAndChoices) {
    // 44 does not fit the range 10..200 in steps of 10, and the list must show the 40 that took
    // effect, not the number asked for. Tag numbers are right-aligned to five columns, hence the
    // leading spaces in the expected text.
    const RunResult run = RunIsisScan(m_driver + "--tag 1281=44 --list");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find(" 1281 long     40  choices: 10..200 step 10"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  259 long     1  choices: 1, 3, 7"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" 1294 ascii    \"A4\"  choices: \"Letter\", \"A4\", \"Legal\""), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("  282 rational 200  choices: 100, 200, 300"), std::string::npos) << run.output;
}

// The exit codes tell a calling script what went wrong: 1 a bad command line, 2 no such driver, 3
// no device, 4 device in use, 5 cancelled, 6 other errors. Tag 6002 picks the page at which the
// test driver fails and 6006 the error it gives; without 6006 it is -4431.
TEST_F(IsisScanRun, ClearErrors) {
    struct Case {
        std::string arguments;
        DWORD exitCode;
        const char* text;
    } cases[] = {
        {"--driver nosuchdriver", 2, "nosuchdriver: driver not found"},
        {m_driver + "--tag 4321=1", 6, "tag 4321=1: no such tag"},
        {m_driver + "--tag 6002=1 --tag 6006=-4536", 3, "page 1: no device"},
        {m_driver + "--tag 6002=2 --tag 6006=-4539", 4, "page 2: device in use"},
        {m_driver + "--tag 6002=1 --tag 6006=-4526", 5, "page 1: cancelled"},
        {m_driver + "--tag 6002=1", 6, "page 1: error -4431"},
        {"--tag 282", 1, "bad tag setting"},
        {"--out x", 1, "--driver is missing"},
    };
    // Expectations do not stop the loop, so one failing row does not hide the rest; the arguments
    // in the message tell which row it was.
    for (const auto& c : cases) {
        const RunResult run = RunIsisScan(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

// Calls the parser directly, without starting the program or loading a driver.
TEST(IsisScanOptions, TagSettingsAndNumbers) {
    isisscan::Options o;
    std::string error;
    ASSERT_TRUE(isisscan::ParseOptions({"--driver", "PLT470", "--tag", "282=300", "--tag", "1690[2]=-1", "--tag",
                                        "1294=A4 Letter"},
                                       &o, &error))
        << error;
    ASSERT_EQ(o.tags.size(), 3u);
    // "1690[2]=-1" is split into tag 1690, index 2 and value "-1". Values stay text at this stage,
    // so the blank in "A4 Letter" survives.
    EXPECT_EQ(o.tags[1].tag, 1690);
    EXPECT_EQ(o.tags[1].index, 2);
    EXPECT_EQ(o.tags[1].value, "-1");
    EXPECT_EQ(o.tags[2].value, "A4 Letter");
    int32_t n = 0, d = 0;
    // A fraction is handed back as written, 600 over 2 and not reduced to 300 over 1. A zero
    // denominator or trailing letters make the number invalid.
    EXPECT_TRUE(isisscan::ParseNumber("600/2", &n, &d));
    EXPECT_EQ(n, 600);
    EXPECT_EQ(d, 2);
    EXPECT_FALSE(isisscan::ParseNumber("3/0", &n, &d));
    EXPECT_FALSE(isisscan::ParseNumber("12x", &n, &d));
    // 70000 is beyond the 16 bits of a tag number; cut down to fit, it would silently set tag
    // 4464.
    EXPECT_FALSE(isisscan::ParseOptions({"--driver", "x", "--tag", "70000=1"}, &o, &error));
    EXPECT_FALSE(isisscan::ParseOptions({"--driver", "x", "--pages", "0"}, &o, &error));
}

// As a new user meets it: the usage on request, a folder that cannot take the
// pages found out before any page is asked for, the named settings, --quiet.
TEST_F(IsisScanRun, HelpFolderCheckNamedSettingsAndQuiet) {
    RunResult run = RunIsisScan("--help");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("usage: isisscan"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--resolution DPI"), std::string::npos) << run.output;

    // m_driver already carries an --out, so this also relies on the later one taking effect.
    run = RunIsisScan(m_driver + "--out \"C:\\no such folder\\at all\"");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_NE(run.output.find("cannot write into the output folder"), std::string::npos) << run.output;
    EXPECT_EQ(ProcessLog(run).find("isisscan: page 1 asked for"), std::string::npos)
        << "no page was asked for";

    // The test driver takes the resolution's tags but has no deskew tag: it is warned about.
    run = RunIsisScan(m_driver + "--pages 1 --resolution 300 --mode gray --deskew");
    // A named setting the driver lacks is a warning and the scan goes on, whereas an unknown tag
    // given with --tag ends the program with 6, as ClearErrors checks.
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("does not take tag 4176"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("page 1: 64 x 40, 8 bit, 2560 bytes, "), std::string::npos) << run.output;
    const Tiff t = ReadTiff(Page(1));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.Rational(282), 300u);

    // --quiet drops the line for each page but keeps the closing total.
    run = RunIsisScan(m_driver + "--quiet --tag 258=8");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.find("page 1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("2 page(s)"), std::string::npos) << run.output;
}

namespace {
// Carries the arguments into the thread and the result back. It lives on the test's stack, so the
// thread has to be done before the result is read.
struct DialogRun {
    std::string arguments;
    RunResult result;
};
// Passes false for endAtBox, so the box stays open for the test to answer.
DWORD WINAPI RunInThread(void* param) {
    auto* run = static_cast<DialogRun*>(param);
    run->result = RunIsisScan(run->arguments, false);
    return 0;
}
}  // namespace

// --dialog about: the driver's About box from isisscan's own process, answered
// here; OK ends the program with 0.
TEST_F(IsisScanRun, ShowsTheAboutDialogOfTheDriver) {
    DialogRun run{m_driver + "--dialog about", {}};
    HANDLE thread = CreateThread(nullptr, 0, RunInThread, &run, 0, nullptr);
    // The box belongs to the isisscan process and not to this one, so windows of any process are
    // searched.
    orvtest::DialogDriver driver(orvtest::kDialogWaitMs, orvtest::kAnyProcess);
    std::string kitVersion;
    // When no box appears, kitVersion stays empty and the comparison below fails, but the thread
    // is still waited for.
    if (HWND about = driver.WaitWindow("About", "#32770")) {
        // The text must be read before OK is clicked, as the box closes with it.
        kitVersion = orvtest::DialogDriver::Text(orvtest::DialogDriver::Item(about, 1280));
        driver.Screenshot(about, "isisscan_about");
        driver.Click(about, IDOK);
    }
    EXPECT_EQ(WaitForSingleObject(thread, kRunTimeoutMs + orvtest::kDialogWaitMs), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(kitVersion, "QuickDriver Version 1.0.10905.13001");
    EXPECT_EQ(run.result.exitCode, 0u) << run.result.output;
}
