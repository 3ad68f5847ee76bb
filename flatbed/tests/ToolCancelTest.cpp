// A tool that keeps a page, frozen mid-page (every thread suspended, as a hung
// tool is), and the application's cancel through the kit: the page's stage
// ends the page as cancelled within seconds and no tool is left. The stages
// are the flatbed's own with the real Retouch.dll, Almanac.dll, siskin.exe
// and pipit.exe beside this program, so the cancel reaches the tool the way
// the product lends it: siskin on the band road (block mode, the banded JPEG
// step at the page's end), pipit on the page road in process (the deskew
// step's fallback when the straightened page cannot be allocated).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ControlDoubles.h"
#include "DeviceTestSupport.h"
#include "IPProcess.h"
#include "PageDoubles.h"
#include "RobinDoubleControl.h"
#include "ScarceAddressSpace.h"
#include "ToolProcesses.h"
#include "orv/IsisErrors.h"

using namespace glassbed;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

// The libraries the real Retouch.dll loads on these roads; loaded before a
// test takes the address space away (orvtest::ScarceAddressSpace).
constexpr const char* kLibraries[] = {"Almanac.dll", "Retouch.dll", "orvip.dll", "orvjpeg.dll", "Tessit.dll"};
constexpr const char* kQuillet = "C:\\Program Files\\Norvi Electronics\\Shared Files\\quillet.dll";

// A gray page large enough that no tool is through with it before it is frozen.
constexpr int32_t kWidth = 2400;
constexpr int32_t kLength = 3200;
constexpr int32_t kBandLines = 800;

// The kit's cancel as the application gives it: the tool frozen as soon as
// this process has started it, then the application cancels.
class CancelAtTheFrozenTool {
public:
    CancelAtTheFrozenTool(const char* tool, AdapterDouble& adapter)
        : m_adapter(adapter), m_watch(tool, [&adapter](DWORD) { InterlockedExchange(&adapter.cancelRequested, 1); }) {}
    ~CancelAtTheFrozenTool() { InterlockedExchange(&m_adapter.cancelRequested, 0); }
    CancelAtTheFrozenTool(const CancelAtTheFrozenTool&) = delete;
    CancelAtTheFrozenTool& operator=(const CancelAtTheFrozenTool&) = delete;

    DWORD frozen() const { return m_watch.frozen(); }

private:
    AdapterDouble& m_adapter;
    orvtest::FreezeWatch m_watch;
};

// The messages in a queue up to and with the batch end: "3", "11(-4526)".
std::string Drain(CMsgOrvQueue& queue) {
    std::string types;
    for (int i = 0; i < 40; ++i) {
        COrvMsg* message = queue.pop_within(0);
        if (message == nullptr) break;
        types += (types.empty() ? "" : " ") + std::to_string(message->get_type());
        if (message->get_type() == kMsgError)
            types += "(" + std::to_string(static_cast<COrvErrorMsg*>(message)->get_code()) + ")";
        delete message;
    }
    return types;
}

class ToolCancel : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kLibraries) {
            HMODULE library = LoadLibraryA((ProgramFolder() + name).c_str());
            ASSERT_NE(nullptr, library) << name;
            m_libraries.push_back(library);
        }
        HMODULE quillet = LoadLibraryA(kQuillet);
        ASSERT_NE(nullptr, quillet) << "the installed quillet.dll";
        m_libraries.push_back(quillet);
        m_info.width = kWidth;
        m_info.length = kLength;
        m_info.xres = m_info.yres = 300;
        m_info.bpp = 8;
    }
    void TearDown() override {
        for (HMODULE library : m_libraries) FreeLibrary(library);
    }

    // Queue A holds one page (its bands in block mode, else the page image);
    // the stage runs it on a thread of its own, which the test waits for at
    // most 60 s: the tool's own bound is 300 s. Queue B's messages, or "" when
    // the stage still waited (the frozen tool is then ended).
    std::string Page(bool block, const CancelAtTheFrozenTool& cancel, const std::function<void()>& beforeTheStage) {
        CMsgOrvQueue a, b;
        EXPECT_TRUE(a.create_semaphores());
        EXPECT_TRUE(b.create_semaphores());
        COrvProcess above(nullptr, &a);
        above.push_batch_start();
        above.push_image_start();
        if (block)
            for (int32_t line = 0; line < kLength; line += kBandLines) above.push_img(Gray(kBandLines));
        else
            above.push_img(Gray(kLength));
        above.push_image_end();
        above.push_information_start();
        above.push_information_end();
        above.push_batch_end();
        std::unique_ptr<COrvProcess> stage;
        if (block) stage = std::make_unique<CBlockIPProcess>(&a, &b, &m_adapter, &m_info);
        else stage = std::make_unique<CPageIPProcess>(&a, &b, &m_adapter, &m_info);
        beforeTheStage();
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread run([&] {
            stage->run_guarded();
            SetEvent(done);
        });
        const bool ended = WaitForSingleObject(done, 60000) == WAIT_OBJECT_0;
        if (!ended && cancel.frozen()) orvtest::EndProcess(cancel.frozen());
        run.join();
        CloseHandle(done);
        const std::string queueB = Drain(b);
        return ended ? queueB : std::string();
    }

    static orv::CImg* Gray(int32_t lines) {
        orv::CImg* image = NewImage(kWidth, lines, 8);
        std::memset(image->get_data(), 0xC0, static_cast<size_t>(image->get_sync()) * lines);
        return image;
    }

    std::vector<HMODULE> m_libraries;
    ScanInfoDouble m_info;
    AdapterDouble m_adapter;
};

// The band road: the banded JPEG step hands the page to siskin at its end.
TEST_F(ToolCancel, AFrozenSiskinOnTheBandRoadEndsAtTheApplicationsCancel) {
    m_info.values[orv::AV_WINDOWS_NOT_READ] = 1;
    m_info.values[orv::AV_COMPRESSION_JPEG] = 1;
    m_info.values[orv::AV_JPEG_QUALITY] = 85;
    CancelAtTheFrozenTool cancel("siskin.exe", m_adapter);
    const std::string queueB = Page(true, cancel, [] {});
    ASSERT_NE(0u, cancel.frozen()) << "siskin was never seen running";
    EXPECT_FALSE(queueB.empty()) << "the page waits for the frozen siskin after the cancel";
    EXPECT_NE(std::string::npos, queueB.find("11(" + std::to_string(isis::kCancelled) + ")")) << queueB;
    EXPECT_TRUE(orvtest::Ended(cancel.frozen(), 10000)) << "the frozen siskin is left running";
}

// The page road in process: no room for the straightened page, so the deskew
// step hands the page to pipit.
TEST_F(ToolCancel, AFrozenPipitOnThePageRoadEndsAtTheApplicationsCancel) {
    m_info.values[orv::AV_DESKEW] = 1;
    const size_t pageBytes = static_cast<size_t>(kWidth) * kLength;
    CancelAtTheFrozenTool cancel("pipit.exe", m_adapter);
    std::unique_ptr<orvtest::ScarceAddressSpace> scarce;
    const std::string queueB = Page(false, cancel, [&] {
        scarce = std::make_unique<orvtest::ScarceAddressSpace>(pageBytes);
        EXPECT_FALSE(orvtest::ScarceAddressSpace::CanAllocate(pageBytes)) << "room for a second page is left";
    });
    scarce.reset();
    ASSERT_NE(0u, cancel.frozen()) << "pipit was never seen running";
    EXPECT_FALSE(queueB.empty()) << "the page waits for the frozen pipit after the cancel";
    EXPECT_NE(std::string::npos, queueB.find("11(" + std::to_string(isis::kCancelled) + ")")) << queueB;
    EXPECT_TRUE(orvtest::Ended(cancel.frozen(), 10000)) << "the frozen pipit is left running";
}

}  // namespace
