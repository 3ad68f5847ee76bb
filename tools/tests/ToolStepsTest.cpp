// The image steps that start the tools, with the real siskin.exe, pipit.exe,
// tumbler.exe and orvjpeg.dll beside this program (the steps' own folder
// here): the banded JPEG step's page through siskin is the JPEG the page step
// makes in process, and the deskew fallback's page through pipit is what the
// installed quillet.dll makes of it in process. A tool frozen mid-page ends
// at the application's cancel, and with the process that waits for it.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "JpegCompression2.h"
#include "JpegCompressionBlock.h"
#include "OrvRotate.h"
#include "SlantTool.h"
#include "TempFiles.h"
#include "orv/QuilletApi.h"
#include "RetouchDoubles.h"
#include "ToolProcesses.h"
#include "orv/IsisErrors.h"
#include "orv/OrvImage.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

std::vector<uint8_t> StreamOf(IOrvImage* image) {
    IOrvImage2* jpeg = nullptr;
    std::vector<uint8_t> stream;
    if (image && image->QueryInterface(IID_IOrvImage2, reinterpret_cast<void**>(&jpeg)) == S_OK && jpeg) {
        stream.assign(jpeg->get_data(), jpeg->get_data() + jpeg->get_data_size());
        jpeg->Release();
    }
    return stream;
}

// A colour band whose lines carry their page line number in every byte.
CountedImage* Band(int32_t first, int32_t lines) {
    auto* band = new CountedImage("band", 24, 64, lines);
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t i = 0; i < 64 * 3; ++i) band->get_data()[y * band->get_sync() + i] = uint8_t(first + y + i / 3);
    return band;
}

TEST(ToolSteps, BandedJpegThroughSiskinIsThePageStepsJpeg) {
    CountedImage::alive = 0;
    ScriptedAlmanac info;
    info.value(AV_COMPRESSION_JPEG, 1).value(AV_JPEG_QUALITY, 85);
    MemoryStore store;

    CJpegCompressionBlock banded;
    ASSERT_EQ(0, banded.Init(&info));
    for (const auto& [first, lines] : {std::pair<int32_t, int32_t>{0, 100}, {100, 100}, {200, 37}}) {
        IOrvImage* in = Band(first, lines);
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, banded.execute(in, &out, &store));
    }
    IOrvImage* none = nullptr;
    IOrvImage* bandedOut = nullptr;
    ASSERT_EQ(0, banded.execute_end(none, &bandedOut, &store));
    const std::vector<uint8_t> fromSiskin = StreamOf(bandedOut);
    ASSERT_FALSE(fromSiskin.empty()) << "siskin made the page's JPEG";
    EXPECT_EQ(237, bandedOut->get_length());
    bandedOut->Release();

    // The same lines in the order the banded step wrote them (upside-down
    // pages go last band first), compressed in process.
    auto* page = new CountedImage("page", 24, 64, 237);
    int32_t at = 0;
    for (const auto& [first, lines] : {std::pair<int32_t, int32_t>{200, 37}, {100, 100}, {0, 100}}) {
        CountedImage* band = Band(first, lines);
        std::memcpy(page->get_data() + at * page->get_sync(), band->get_data(), size_t(lines) * band->get_sync());
        band->Release();
        at += lines;
    }
    CJpegCompression2 whole;
    ASSERT_EQ(0, whole.Init(&info));
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, whole.execute(in, &out, &store));
    const std::vector<uint8_t> inProcess = StreamOf(out);
    if (out) out->Release();
    if (in) in->Release();
    EXPECT_EQ(inProcess, fromSiskin) << "the same JPEG stream";
    EXPECT_EQ(0, CountedImage::alive);
}

// A gray page with a dark bar that climbs 1 line in 20 columns.
CountedImage* SlantedPage() {
    auto* page = new CountedImage("slanted", 8, 400, 300);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            const int32_t bar = 150 - x / 20;
            page->get_data()[y * page->get_sync() + x] = (y >= bar && y < bar + 12 && x > 20 && x < 380) ? 30 : 220;
        }
    return page;
}

TEST(ToolSteps, TheDeskewFallbackThroughPipitIsQuilletsPageInProcess) {
    CountedImage::alive = 0;
    HMODULE quillet = LoadLibraryA("C:\\Program Files\\Norvi Electronics\\Shared Files\\quillet.dll");
    ASSERT_NE(nullptr, quillet) << "the installed quillet.dll";
    auto modeset = reinterpret_cast<quillet::ModeSetFn>(reinterpret_cast<void*>(GetProcAddress(quillet, "rms_modeset")));
    auto slant = reinterpret_cast<quillet::RmSlantFn>(reinterpret_cast<void*>(GetProcAddress(quillet, "rm_slant")));
    ASSERT_TRUE(modeset && slant);
    CountedImage* source = SlantedPage();
    std::vector<uint8_t> straight(size_t(source->get_sync()) * source->get_length());
    modeset(quillet::kModeOther);
    ASSERT_EQ(0, slant(source->get_data(), straight.data(), source->get_sync(), source->get_width(),
                       source->get_length(), 8, 128))
        << "pipit's default slice without a PFS.ini beside it";
    source->Release();
    FreeLibrary(quillet);

    CountedImage* page = SlantedPage();
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, rm_slant_outprocess(page, &out));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0, std::memcmp(straight.data(), out->get_data(), straight.size())) << "pipit's lines are quillet's";
    CountedImage* original = SlantedPage();
    EXPECT_NE(0, std::memcmp(original->get_data(), out->get_data(), straight.size())) << "the page was straightened";
    original->Release();
    out->Release();
    page->Release();
    EXPECT_EQ(0, CountedImage::alive);
}

// --- a tool frozen mid-page ------------------------------------------------

// The application's cancel as the flatbed lends it to the page's store. A
// watch freezes the tool as soon as it appears (every thread suspended, as a
// hung tool is): the step's wait, which asks the cancel only every 100 ms,
// never meets a tool that is already through with the page, however fast the
// machine. From then on the answer is the cancel, unless the application
// never cancels (`cancels` false): then the tool hangs past its bound.
class FreezingCancel final : public IOrvLongData {
public:
    FreezingCancel(const char* tool, bool cancels) : m_cancels(cancels), m_watch(tool) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvLongData)) return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int32_t STDMETHODCALLTYPE get_long() override {
        if (m_watch.frozen() == 0) return 0;
        askedWhileFrozen = true;
        return m_cancels ? 1 : 0;
    }
    void STDMETHODCALLTYPE set_long(int32_t) override {}

    DWORD frozen() const { return m_watch.frozen(); }
    std::atomic<bool> askedWhileFrozen{false};

private:
    const bool m_cancels;
    orvtest::FreezeWatch m_watch;
};

// A colour page large enough that no tool is through with it before it is frozen.
CountedImage* LargePage() {
    auto* page = new CountedImage("page", 24, 2400, 3200);
    std::memset(page->get_data(), 0xC0, size_t(page->get_sync()) * page->get_length());
    return page;
}

// Each step that falls back to a tool, the tool frozen, then the cancel: the
// step ends at once as cancelled (-4526), and no tool process is left. Frozen
// with no cancel, the tool is ended at its bound (shortened here) and the
// step fails as a step does (-4500), not as cancelled. The banded JPEG step
// gets its cancel only from the flatbed's band stage: siskin's cancel is
// held there, the product's way (glassbed_tool_cancel_tests).
TEST(ToolSteps, AFrozenToolEndsAtTheCancelAsCancelledAndAtItsBoundAsAFailure) {
    const struct {
        const char* tool;
        bool cancelHere;
        std::function<int(IOrvInformationStore*)> step;
    } cases[] = {
        {"siskin.exe", false,
         [](IOrvInformationStore* store) {
             ScriptedAlmanac info;
             info.value(AV_COMPRESSION_JPEG, 1).value(AV_JPEG_QUALITY, 85);
             CJpegCompressionBlock banded;
             banded.Init(&info);
             IOrvImage* in = LargePage();
             IOrvImage* out = nullptr;
             banded.execute(in, &out, store);
             IOrvImage* none = nullptr;
             const int result = banded.execute_end(none, &out, store);
             if (out) out->Release();
             return result;
         }},
        {"pipit.exe", true,
         [](IOrvInformationStore* store) {
             CountedImage* page = LargePage();
             IOrvImage* out = nullptr;
             const int result = rm_slant_outprocess(page, &out, store);
             if (out) out->Release();
             page->Release();
             return result;
         }},
        {"tumbler.exe", true,
         [](IOrvInformationStore* store) {
             CountedImage* page = LargePage();
             IOrvImage* out = nullptr;
             const int result = COrvRotate::rotate_outprocess(page, &out, 90, store);
             if (out) out->Release();
             page->Release();
             return result;
         }},
    };
    constexpr DWORD kShortToolWaitMs = 5000;
    for (const auto& c : cases) {
        for (const bool cancels : {true, false}) {
            if (cancels && !c.cancelHere) continue;
            SCOPED_TRACE(std::string(c.tool) + (cancels ? ", cancelled" : ", hung past its bound"));
            MemoryStore store;
            FreezingCancel cancel(c.tool, cancels);
            store.entries[INFO_CANCEL] = &cancel;
            SetToolWaitMs(cancels ? 0 : kShortToolWaitMs);
            int result = 0;
            HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            std::thread page([&] {
                result = c.step(&store);
                SetEvent(done);
            });
            const bool ended = WaitForSingleObject(done, 60000) == WAIT_OBJECT_0;
            EXPECT_TRUE(ended) << "the step still waits for the frozen tool after the cancel";
            if (!ended && cancel.frozen()) orvtest::EndProcess(cancel.frozen());
            page.join();
            CloseHandle(done);
            SetToolWaitMs(0);
            store.entries.erase(INFO_CANCEL);
            ASSERT_NE(0u, cancel.frozen()) << "the tool was never seen running";
            EXPECT_TRUE(cancel.askedWhileFrozen) << "the step never asked the cancel while its tool hung";
            EXPECT_EQ(cancels ? isis::kCancelled : isis::kOutOfMemory, result);
            EXPECT_TRUE(orvtest::Ended(cancel.frozen(), 10000)) << "the frozen tool is left running";
        }
    }
}

// sparrow runs the tools of its page as the steps do here; ended by its
// client (at a cancel, or hung), the tool it waits for goes with it. Here the
// process that waits is tool_runner.exe, and its siskin waits on a pipe of
// this test for the page that never comes.
TEST(ToolSteps, AToolEndsWithTheProcessThatWaitsForIt) {
    const std::string pipeName = "\\\\.\\pipe\\orvtest-frozen-tool-" + std::to_string(GetCurrentProcessId());
    // Overlapped: the wait for siskin's open is bounded.
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
    OVERLAPPED opened = {};
    opened.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, opened.hEvent);
    char folder[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, folder, MAX_PATH);
    *strrchr(folder, '\\') = '\0';
    std::string command = "\"" + std::string(folder) + "\\tool_runner.exe\" siskin.exe " + pipeName;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION runner = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &runner))
        << GetLastError();
    CloseHandle(runner.hThread);
    bool connected = ConnectNamedPipe(pipe, &opened) || GetLastError() == ERROR_PIPE_CONNECTED;
    if (!connected && GetLastError() == ERROR_IO_PENDING) {
        DWORD unused = 0;
        connected = WaitForSingleObject(opened.hEvent, 60000) == WAIT_OBJECT_0 &&
                    GetOverlappedResult(pipe, &opened, &unused, FALSE);
        if (!connected) {
            CancelIo(pipe);
            GetOverlappedResult(pipe, &opened, &unused, TRUE);  // the cancelled wait is over
        }
    }
    CloseHandle(opened.hEvent);
    const DWORD siskin = orvtest::ChildProcess(runner.dwProcessId, "siskin.exe");
    EXPECT_TRUE(connected) << "siskin opened its page within 60 s";
    EXPECT_NE(0u, siskin) << "tool_runner started siskin";

    TerminateProcess(runner.hProcess, 9);
    WaitForSingleObject(runner.hProcess, 10000);
    CloseHandle(runner.hProcess);
    EXPECT_TRUE(orvtest::Ended(siskin, 10000)) << "siskin outlived the process that waited for it";
    CloseHandle(pipe);  // a siskin left over reads no page and ends
    if (siskin) orvtest::EndProcess(siskin);
}

}  // namespace
