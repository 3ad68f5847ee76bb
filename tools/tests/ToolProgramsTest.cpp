// pipit.exe and siskin.exe as their callers start them: a temporary file,
// the program beside this test program, its exit code and what it leaves in
// the file. pipit finds the recording quillet.dll through the Shared Files
// registry value; siskin uses the real orvjpeg.dll beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "JpegCases.h"
#include "RegistryGuard.h"

namespace {

constexpr const char* kSharedFilesKey = "SOFTWARE\\Norvi Electronics Inc.\\Shared Files";
// The exit codes are HRESULTs read as signed numbers, so the constant is cast in the same way as
// RunTool's result.
constexpr int32_t kInvalidData = int32_t(0x8007000D);

// The callers append names directly, so the folder has to end in a backslash.
std::string Folder() { return orvtest::ProgramFolder(); }

// Runs a program of this folder (or below it) with the path; its exit code.
int32_t RunTool(const std::string& program, const std::string& path) {
    // Only the program is quoted. The name in Temp() has a space, so the tools must take all that
    // follows the program as one path.
    std::string line = "\"" + Folder() + program + "\" " + path;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // No test expects -1, so a program that did not start cannot pass for one that answered.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    // After two minutes this fails the test but the function goes on; the code read below is then
    // STILL_ACTIVE (259), which no test expects.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 120000)) << program << " ended";
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return int32_t(code);
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty vector, so comparing contents also catches a file that is
    // gone.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, closed at the end of the statement: the bytes are on file before
    // a tool is started.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put(std::vector<uint8_t>& out, int32_t v) {
    // Lowest byte first: 300 becomes 2C 01 00 00. The unsigned cast makes negative values such as
    // -4 shift as plain bits.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// The 28-byte header and the lines of a page.
struct ToolPage {
    int32_t width, length, sync, xres, yres, bpp;
    std::vector<uint8_t> lines;

    static ToolPage Make(int32_t width, int32_t length, int32_t bpp) {
        // Bytes per line. A width of 37 gives 6 at 1 bit (5 needed and one spare), 37 at 8 bits
        // and 111 at 24 bits.
        const int32_t sync = bpp == 1 ? (width + 7) / 8 + 1 : bpp == 8 ? width : width * 3;
        ToolPage p{width, length, sync, 300, 300, bpp, std::vector<uint8_t>(size_t(sync) * length)};
        // Lines must differ from each other or a reversed page would look like a copy. With sync
        // 37 the first three lines start with 0, 4 and 8.
        for (size_t i = 0; i < p.lines.size(); ++i) p.lines[i] = uint8_t(i * 7 + i / size_t(sync));
        return p;
    }
    std::vector<uint8_t> File(int32_t quality = -1) const {
        std::vector<uint8_t> f;
        // siskin's file has the quality as one more number before the header; pipit's has none,
        // which the negative default stands for.
        if (quality >= 0) Put(f, quality);
        for (int32_t v : {width, length, sync, xres, yres, bpp, 0}) Put(f, v);
        f.insert(f.end(), lines.begin(), lines.end());
        return f;
    }
    std::vector<uint8_t> Reversed(bool inverted) const {
        std::vector<uint8_t> out(lines.size());
        for (int32_t y = 0; y < length; ++y)
            for (int32_t i = 0; i < sync; ++i) {
                const uint8_t b = lines[size_t(length - 1 - y) * sync + i];
                out[size_t(y) * sync + i] = inverted ? uint8_t(~b) : b;
            }
        return out;
    }
};

class ToolPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteFileA(Record().c_str());
        // A PFS.ini left by an earlier run would change the slice of 128 that the first test
        // expects.
        DeleteFileA((Folder() + "PFS.ini").c_str());
        // The tool inherits this program's environment, so an answer set by one test would
        // otherwise make rm_slant fail in the next.
        SetEnvironmentVariableA("ORV_QUILLET_ANSWER", nullptr);
        UseQuillet("quillet_file_recording.dll");
    }
    void TearDown() override { DeleteFileA(Temp().c_str()); }
    void UseQuillet(const char* name) { orvtest::SetHklmString(kSharedFilesKey, "quillet.dll", Folder() + name); }
    static std::string Record() { return Folder() + "quillet_record.txt"; }
    static std::string Temp() { return Folder() + "tool page.tmp"; }
    // As a member it is built before SetUp and destroyed after TearDown, so it spans each write
    // UseQuillet makes to the key.
    orvtest::RegistryKeyGuard guard{kSharedFilesKey};
};

TEST_F(ToolPrograms, PipitStraightensEachDepthWithQuillet) {
    struct Case {
        int32_t bpp;
        const char* mode;
        bool inverted;
    } cases[] = {{1, "rms_modeset 4", true}, {8, "rms_modeset 5", false}, {24, "rms_modeset 5", false}};
    for (const Case& c : cases) {
        // The library appends to its record. Without this the 24-bit case could find the
        // "rms_modeset 5" of the 8-bit case before it.
        DeleteFileA(Record().c_str());
        const ToolPage page = ToolPage::Make(37, 11, c.bpp);
        Write(Temp(), page.File());
        ASSERT_EQ(0, RunTool("pipit.exe", Temp())) << c.bpp << " bits";
        const std::vector<uint8_t> out = Bytes(Temp());
        EXPECT_EQ(page.lines.size(), out.size()) << "only the lines, 28 bytes fewer than the input";
        EXPECT_EQ(page.Reversed(c.inverted), out) << "the library's lines, 1-bit ones left inverted";
        const std::string record = orvtest::ReadWholeFile(Record());
        EXPECT_NE(std::string::npos, record.find(c.mode)) << record;
        const std::string call = "rm_slant sync " + std::to_string(page.sync) + " width 37 length 11 bpp " +
                                 std::to_string(c.bpp) + " slice 128";
        EXPECT_NE(std::string::npos, record.find(call)) << record;
    }
}

TEST_F(ToolPrograms, PipitClampsTheSliceOfPfsIni) {
    struct Case {
        const char* value;
        int32_t slice;
    } cases[] = {{"300", 255}, {"-5", 0}, {"77", 77}};
    const ToolPage page = ToolPage::Make(16, 4, 8);
    for (const Case& c : cases) {
        DeleteFileA(Record().c_str());
        // The full path matters: with a bare file name Windows would write to its own folder
        // instead of beside pipit.
        WritePrivateProfileStringA("PFS", "DeskewSlice", c.value, (Folder() + "PFS.ini").c_str());
        Write(Temp(), page.File());
        ASSERT_EQ(0, RunTool("pipit.exe", Temp()));
        // The space after the number ends it, so 77 does not match a slice of 770; the record goes
        // on with " first".
        EXPECT_NE(std::string::npos, orvtest::ReadWholeFile(Record()).find("slice " + std::to_string(c.slice) + " "))
            << c.value;
    }
    DeleteFileA((Folder() + "PFS.ini").c_str());
}

// Every failure leaves the file as the caller wrote it.
TEST_F(ToolPrograms, PipitFailuresLeaveTheFile) {
    const ToolPage page = ToolPage::Make(16, 4, 8);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* quillet;
        const char* answer;
        // An rm_slant answer other than 0 comes out as E_FAIL, and a missing export as
        // ERROR_PROC_NOT_FOUND in HRESULT form.
        int32_t exit;
    } cases[] = {
        {"rm_slant fails", page.File(), "quillet_file_recording.dll", "3", int32_t(E_FAIL)},
        {"a quillet.dll without rms_getinfo", page.File(), "quillet_no_getinfo.dll", nullptr, int32_t(0x8007007F)},
    };
    for (const Case& c : cases) {
        UseQuillet(c.quillet);
        // A null answer removes the variable, so the second case does not inherit the 3 of the
        // first.
        SetEnvironmentVariableA("ORV_QUILLET_ANSWER", c.answer);
        Write(Temp(), c.file);
        EXPECT_EQ(c.exit, RunTool("pipit.exe", Temp())) << c.what;
        // The recording rm_slant fills the destination even when it answers 3, so this also shows
        // that pipit does not store lines from a failed call.
        EXPECT_EQ(c.file, Bytes(Temp())) << c.what;
    }
    DeleteFileA(Temp().c_str());
    EXPECT_EQ(int32_t(0x80070002), RunTool("pipit.exe", Temp())) << "no file";
}

// Headers the tools cannot trust: refused with ERROR_INVALID_DATA, the file
// left as it was, by both tools.
TEST_F(ToolPrograms, BadHeadersAreRefusedByBothTools) {
    struct Case {
        const char* what;
        void (*change)(ToolPage&);
    } cases[] = {
        {"width 0", [](ToolPage& p) { p.width = 0; }},
        {"negative length", [](ToolPage& p) { p.length = -4; }},
        {"4 bits", [](ToolPage& p) { p.bpp = 4; }},
        {"sync below the line", [](ToolPage& p) { p.sync = 15; }},
        {"lines the file does not hold", [](ToolPage& p) { p.length = 5; }},
        {"sync x length past 2 GiB", [](ToolPage& p) { p.length = 0x7FFFFFF0; }},
    };
    for (const Case& c : cases) {
        ToolPage page = ToolPage::Make(16, 4, 8);
        // The change comes after Make, so the file still holds 64 bytes of lines. Length 5 would
        // need 80, and 0x7FFFFFF0 lines of 16 bytes wrap to -256 in 32 bits.
        c.change(page);
        // Only with the old record gone does its absence below prove that quillet was not called.
        DeleteFileA(Record().c_str());
        Write(Temp(), page.File());
        EXPECT_EQ(kInvalidData, RunTool("pipit.exe", Temp())) << "pipit: " << c.what;
        EXPECT_EQ(page.File(), Bytes(Temp())) << c.what;
        EXPECT_FALSE(jpegtest::Exists(Record())) << "quillet was not called: " << c.what;
        Write(Temp(), page.File(90));
        EXPECT_EQ(kInvalidData, RunTool("siskin.exe", Temp())) << "siskin: " << c.what;
        EXPECT_EQ(page.File(90), Bytes(Temp())) << c.what;
    }
}

TEST_F(ToolPrograms, SiskinOutputDecodesToThePage) {
    struct Case {
        int32_t bpp;
        int components;
    } cases[] = {{8, 1}, {24, 3}};
    for (const Case& c : cases) {
        ToolPage page = ToolPage::Make(64, 48, c.bpp);
        // Smooth content, so that quality 90 keeps it close.
        for (int32_t y = 0; y < page.length; ++y)
            for (int32_t i = 0; i < page.sync; ++i)
                page.lines[size_t(y) * page.sync + i] = uint8_t(40 + y * 2 + i / (c.bpp / 8) + (i % (c.bpp / 8)) * 20);
        Write(Temp(), page.File(90));
        ASSERT_EQ(0, RunTool("siskin.exe", Temp())) << c.bpp;
        const jpegtest::Decoded d = jpegtest::Decode(Bytes(Temp()));
        ASSERT_TRUE(d.ok) << c.bpp;
        EXPECT_EQ(64, d.width);
        EXPECT_EQ(48, d.length);
        EXPECT_EQ(c.components, d.components);
        EXPECT_EQ(300, d.xDensity);
        int distant = 0;
        for (int32_t y = 0; y < page.length; ++y)
            for (int32_t i = 0; i < page.width * c.components; ++i) {
                const int want = page.lines[size_t(y) * page.sync + i];
                // siskin passes the lines as they are: the colour file holds them blue first.
                const int x = i / c.components, s = i % c.components;
                // The decoded rows are packed without sync, and their colours run the other way:
                // blue, sample 0 in the page, is compared with decoded sample 2.
                const int got = d.pixels[(size_t(y) * d.width + x) * c.components + (c.components == 3 ? 2 - s : s)];
                distant += std::abs(want - got) > 12;
            }
        // JPEG is lossy, so a few samples may stray: fewer than 3072 / 50 = 61, out of 3072 gray
        // or 9216 colour samples.
        EXPECT_LT(distant, page.width * page.length / 50) << c.bpp << " bits";
    }
}

TEST_F(ToolPrograms, SiskinWithoutItsLibraryLeavesNoFile) {
    const ToolPage page = ToolPage::Make(16, 4, 8);
    Write(Temp(), page.File(90));
    // The code is ERROR_MOD_NOT_FOUND in HRESULT form. Unlike a refused header, which leaves the
    // file as it was, this failure removes it.
    EXPECT_EQ(int32_t(0x8007007E), RunTool("alone\\siskin.exe", Temp()));
    EXPECT_FALSE(jpegtest::Exists(Temp()));
}

}  // namespace
