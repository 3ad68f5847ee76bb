// The out-of-process client against a scripted sparrow.exe beside this
// program (doubles/ScriptedSparrow.cpp): the source header of a page in
// bands, the result bands and a cut barcode, a sparrow that never serves its
// pipe, a failing command 3 and a refused result header.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "EnumImage.h"
#include "OutprocessClient.h"
#include "RetouchDoubles.h"
#include "InfoLog.h"
#include "TempFiles.h"
#include "orv/OrvBarcodeResult.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

std::string Folder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (char* slash = strrchr(path, '\\')) slash[1] = 0;
    return path;
}

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the scripted sparrow of the last run has ended.
bool SparrowEnded() {
    const DWORD id = DWORD(std::stoul("0" + Text(Folder() + "sparrow_pid.txt")));
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

class OutprocessClient : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteFileA((Folder() + "sparrow_record.txt").c_str());
        DeleteFileA((Folder() + "sparrow_pid.txt").c_str());
        CountedImage::alive = 0;
        for (auto& side : info.sides) side.width = 4, side.length = 237, side.spp = 1, side.bps = side.bpp = 8;
    }
    void TearDown() override {
        SetEnvironmentVariableA("ORV_SPARROW_SCRIPT", nullptr);
        EXPECT_EQ(0, CountedImage::alive) << "every source image released";
    }
    // A page of 237 gray lines of 4 pixels in bands of 100, 100 and 37.
    int RunPage(const char* script, IOrvEnumImage** result, int32_t lastWidth = 4) {
        SetEnvironmentVariableA("ORV_SPARROW_SCRIPT", script);
        auto* list = new CEnumImage;
        int32_t line = 0;
        for (int32_t lines : {100, 100, 37}) {
            auto* band = new CountedImage("band", 8, lines == 37 ? lastWidth : 4, lines);
            for (int32_t y = 0; y < lines; ++y, ++line)
                for (int32_t x = 0; x < band->get_width(); ++x) band->get_data()[y * band->get_sync() + x] = uint8_t(line + x);
            list->add(band);
        }
        IOrvEnumImage* source = list;
        const int r = OutprocessExecuteWork(&source, result, &info, &store);
        EXPECT_EQ(nullptr, source);
        return r;
    }
    std::string Record() const { return Text(Folder() + "sparrow_record.txt"); }

    ScriptedAlmanac info;
    MemoryStore store;
};

TEST_F(OutprocessClient, APageInBandsGoesUnderOneHeaderAndComesBackInBands) {
    IOrvEnumImage* result = nullptr;
    ASSERT_EQ(0, RunPage("full", &result));
    const std::string record = Record();
    EXPECT_NE(std::string::npos, record.find("unit 1200 result 0")) << record;
    EXPECT_NE(std::string::npos, record.find("source length 237 sync 4 bytes 948")) << record;
    EXPECT_NE(std::string::npos,
              record.find("command 1\nunit 1200 result 0\ncommand 4\nsource length 237 sync 4 bytes 948\ncommand 3\n"
                          "command 5\nresult answered 0\ncommand 2\n"))
        << "traffic order: " << record;
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(3, result->get_count());
    int32_t line = 0;
    for (int32_t i = 0; i < 3; ++i) {
        IOrvImage* band = nullptr;
        ASSERT_EQ(S_OK, result->get_image(i, &band));
        EXPECT_EQ(i < 2 ? 100 : 37, band->get_length());
        for (int32_t y = 0; y < band->get_length(); ++y, ++line)
            ASSERT_EQ(uint8_t(line + 3), band->get_data()[y * band->get_sync() + 3]) << "line " << line;
        band->Release();
    }
    result->Release();

    IUnknown* entry = nullptr;
    ASSERT_EQ(0, store.get_information(INFO_BARCODE_RESULT, &entry));
    IOrvBarcodeResult* codes = nullptr;
    ASSERT_EQ(S_OK, entry->QueryInterface(IID_IOrvBarcodeResult, reinterpret_cast<void**>(&codes)));
    entry->Release();
    ASSERT_EQ(1, codes->get_count());
    EXPECT_EQ(std::string(513, 'z'), codes->get_text(0)) << "cut to 513 characters by the sender";
    EXPECT_EQ(400, codes->get_width(0));
    EXPECT_EQ(1200, codes->get_unit());
    codes->Release();
    EXPECT_TRUE(SparrowEnded());
}

// The call-back thread finds no memory for an answer: the page is refused
// with it and sparrow ended, and the application goes on.
TEST_F(OutprocessClient, AnAnswerWithoutMemoryRefusesThePageAndEndsSparrow) {
    info.unitFails = true;
    IOrvEnumImage* result = nullptr;
    EXPECT_EQ(E_OUTOFMEMORY, RunPage("full", &result));
    EXPECT_EQ(nullptr, result);
    EXPECT_TRUE(SparrowEnded());
    info.unitFails = false;
    ASSERT_EQ(0, RunPage("full", &result)) << "the next page goes through";
    result->Release();
}

// Lines of another sync cannot go under the one header: nothing is sent.
TEST_F(OutprocessClient, BandsOfDifferentSyncsFailBeforeAnythingIsSent) {
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    EXPECT_EQ(int(E_FAIL), RunPage("full", &result, 8));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(std::string::npos, Record().find("source length")) << Record();
    EXPECT_TRUE(SparrowEnded());
}

TEST_F(OutprocessClient, ASparrowThatNeverServesIsGivenUpAfterFiveTriesAndEnded) {
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    const DWORD start = GetTickCount();
    const int r = RunPage("silent", &result);
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(int(0x80070002), r) << "the last try's error";
    EXPECT_EQ(nullptr, result);
    EXPECT_GE(took, 4500u) << "five tries a second apart";
    EXPECT_LT(took, 25000u) << "and neither the call-back thread nor sparrow are waited for without end";
    EXPECT_TRUE(SparrowEnded());
}

// Another process serves a pipe of sparrow's name: not sparrow's, so every
// try fails and the call gives up as if nothing served it.
TEST_F(OutprocessClient, APipeOfSparrowsNameServedByAnotherProcessIsRefused) {
    // The other process is up before sparrow starts and waits for its id.
    SetEnvironmentVariableA("ORV_SPARROW_SCRIPT", "squat");
    std::string line = "\"" + Folder() + "sparrow.exe\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION squatter = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &squatter));
    CloseHandle(squatter.hThread);
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    const DWORD start = GetTickCount();
    EXPECT_EQ(int(0x80070005), RunPage("foreign", &result));
    EXPECT_GE(GetTickCount() - start, 4500u) << "five tries";
    EXPECT_EQ(nullptr, result);
    EXPECT_TRUE(SparrowEnded());
    EXPECT_EQ("", Record()) << "no command went to the other process";
    TerminateProcess(squatter.hProcess, 0);
    WaitForSingleObject(squatter.hProcess, 10000);
    CloseHandle(squatter.hProcess);
}

TEST_F(OutprocessClient, AFailedCommandEndsTheCallAfterSparrowAndTheThread) {
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    EXPECT_EQ(int(E_FAIL), RunPage("fail3", &result));
    EXPECT_EQ(nullptr, result);
    EXPECT_TRUE(SparrowEnded()) << "sparrow ended before the call returned";
    EXPECT_EQ(std::string::npos, Record().find("command 5")) << Record();
}

// The log lines this program wrote since `from` that carry `text`.
int LinesWith(const std::string& log, size_t from, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// sparrow closes the call-back pipe on command 2: the end of a good page, so
// no "error ... define_for_pipe" line; a sparrow that dies mid-page leaves
// the pipe's error in the log at the error level.
TEST_F(OutprocessClient, OnlyADeadSparrowLeavesThePipesErrorInTheLog) {
    OpenInfoLog(GetModuleHandleA(nullptr));
    const std::string path = retouchtest::LogFilePath();
    size_t from = retouchtest::FileText(path).size();
    IOrvEnumImage* result = nullptr;
    ASSERT_EQ(0, RunPage("full", &result));
    result->Release();
    EXPECT_EQ(0, LinesWith(retouchtest::FileText(path), from, "define_for_pipe")) << retouchtest::FileText(path).substr(from);

    from = retouchtest::FileText(path).size();
    result = reinterpret_cast<IOrvEnumImage*>(1);
    EXPECT_EQ(int(0x8007006D), RunPage("die3", &result)) << "the broken pipe of the reply";
    EXPECT_EQ(nullptr, result);
    EXPECT_TRUE(SparrowEnded());
    const std::string log = retouchtest::FileText(path).substr(from);
    const std::string line = retouchtest::LineWith(log, "error 109 define_for_pipe");
    EXPECT_NE(std::string::npos, line.find(" L3 ")) << "at the error level: " << log;
    CloseInfoLog();
}

// A sparrow that stops answering mid-page is waited for only up to the
// tool bound (shortened here; the call still asks for ToolWaitMs), then
// ended; the page fails with the time-out.
TEST_F(OutprocessClient, AHungSparrowIsEndedAtTheToolBound) {
    SetToolWaitMs(2000);
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    const DWORD start = GetTickCount();
    const int r = RunPage("hang3", &result);
    const DWORD took = GetTickCount() - start;
    SetToolWaitMs(0);
    EXPECT_EQ(int(0x800705B4), r) << "ERROR_TIMEOUT";
    EXPECT_EQ(nullptr, result);
    EXPECT_LT(took, 60000u) << "sparrow was waited for past the bound";
    EXPECT_TRUE(SparrowEnded()) << "the hung sparrow was ended";
    EXPECT_NE(std::string::npos, Record().find("command 3")) << Record();
}

// A live cancel flag in the store (as the flatbed lends one) ends a page that
// sparrow keeps, long before the tool bound.
TEST_F(OutprocessClient, TheApplicationsCancelEndsAHungSparrow) {
    struct Flag final : IOrvLongData {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvLongData)) return E_NOINTERFACE;
            *out = this;
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        // Cancelled once sparrow has the page in command 3.
        int32_t STDMETHODCALLTYPE get_long() override {
            return retouchtest::FileText(Folder() + "sparrow_record.txt").find("command 3") != std::string::npos;
        }
        void STDMETHODCALLTYPE set_long(int32_t) override {}
    } flag;
    store.entries[INFO_CANCEL] = &flag;
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    const int r = RunPage("hang3", &result);
    store.entries.erase(INFO_CANCEL);
    EXPECT_EQ(int(0x800704C7), r) << "ERROR_CANCELLED";
    EXPECT_EQ(nullptr, result);
    EXPECT_TRUE(SparrowEnded()) << "the cancelled sparrow was ended";
}

// pipit, siskin and tumbler run to their end or to the tool bound: a tool
// that hangs is ended and reported as not run (the steps' -4500).
TEST_F(OutprocessClient, AToolRunThatHangsIsEndedAtTheToolBound) {
    SetEnvironmentVariableA("ORV_SPARROW_SCRIPT", "silent");
    SetToolWaitMs(2000);
    DWORD code = 7;
    const bool ran = RunTool("sparrow.exe", "x", &code);
    const DWORD error = GetLastError();
    SetToolWaitMs(0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(DWORD(ERROR_TIMEOUT), error);
    EXPECT_TRUE(SparrowEnded()) << "the hung tool was ended";
}

TEST_F(OutprocessClient, ARefusedResultHeaderEndsTheExchangeWithAnError) {
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    EXPECT_EQ(int(0x8007000D), RunPage("badheader", &result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(std::string::npos, Record().find("result answered 0")) << Record();
    EXPECT_TRUE(SparrowEnded());
}

}  // namespace
