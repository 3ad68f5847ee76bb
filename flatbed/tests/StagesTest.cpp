// A flatbed page through its stages: the messages of the scan stage (device
// and simulation) and of the image-processing stages, the worker threads of
// the pipeline controllers, and the further windows of a multi-window batch.
// The device object runs over the scriptable robin; Retouch.dll is a scripted
// double; the information store is the real Almanac's.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "ControlDoubles.h"
#include "DeviceTestSupport.h"
#include "EnumImage.h"
#include "FlatbedScanner.h"
#include "FlatbedSettings.h"
#include "IPProcess.h"
#include "PageDoubles.h"
#include "RobinDoubleControl.h"
#include "ScanCtrlBase.h"
#include "ScanProcess.h"
#include "SingleStreamScanCtrl.h"
#include "WorkerThreads.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using namespace glassbed;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

constexpr const char* kDeviceName = "\\\\.\\USBSCAN0";

// The messages in a queue up to and with the batch end: "3", "11(-4431)", "15(1)".
std::vector<std::string> Drain(CMsgOrvQueue& queue, std::vector<IUnknown*>* stores = nullptr) {
    std::vector<std::string> types;
    for (int i = 0; i < 40; ++i) {
        COrvMsg* message = queue.pop_within(0);
        if (message == nullptr) break;
        std::string text = std::to_string(message->get_type());
        if (message->get_type() == kMsgError) text += "(" + std::to_string(static_cast<COrvErrorMsg*>(message)->get_code()) + ")";
        if (message->get_type() == kMsgPointer) {
            auto* pointer = static_cast<COrvTagPtrMsg*>(message);
            text += "(" + std::to_string(pointer->get_kind()) + ")";
            if (stores && pointer->get_kind() == kPointerInformationStore) stores->push_back(pointer->take_pointer());
        }
        types.push_back(text);
        delete message;
    }
    return types;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
}

void SetUserSwitch(const char* name, bool on) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kUserSwitchesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    DWORD one = 1;
    if (on) RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof(one));
    else RegDeleteValueA(key, name);
    RegCloseKey(key);
}

class Stages : public ::testing::Test {
protected:
    void SetUp() override {
        m_robin = std::make_unique<RobinDoubleControl>();
        ASSERT_TRUE(m_robin->loaded());
        m_retouch = LoadLibraryA((ProgramFolder() + "Retouch.dll").c_str());
        ASSERT_NE(nullptr, m_retouch);
        m_script = reinterpret_cast<void(WINAPI*)(int, int, int, int, int)>(
            reinterpret_cast<void*>(GetProcAddress(m_retouch, "RetouchScript")));
        m_takeCalls = reinterpret_cast<void(WINAPI*)(char*, int)>(
            reinterpret_cast<void*>(GetProcAddress(m_retouch, "RetouchTakeCalls")));
        ASSERT_TRUE(m_script && m_takeCalls);
        m_script(0, 0, 0, 0, 0);
        RetouchCalls();
        // The control object keeps Almanac.dll loaded while pages run; the
        // stores its pages make live in it.
        m_almanac = LoadLibraryA((ProgramFolder() + "Almanac.dll").c_str());
        ASSERT_NE(nullptr, m_almanac);
        m_device = std::make_unique<CFlatbedScanner>(m_clock);
        ASSERT_EQ(0, m_device->Init(kDeviceName, FALSE));
        m_info.width = 320;
        m_info.length = 240;
        m_info.bpp = 8;
    }

    void TearDown() override {
        SetPageImageAllocationFailing(false);
        SetWorkerComInitializer(nullptr);
        SetWorkerThreadStarter(nullptr);
        SetUserSwitch(kAlwaysOutprocessValue, false);
        if (m_device && m_device->lldctrl()) m_device->lldctrl()->Uninit();
        m_device.reset();
        if (m_retouch) FreeLibrary(m_retouch);
        if (m_almanac) FreeLibrary(m_almanac);
        m_robin.reset();
    }

    std::string RetouchCalls() {
        char calls[4096] = {};
        m_takeCalls(calls, sizeof(calls));
        return calls;
    }

    // The device set up for the window as the pipeline controller does it.
    void PrepareDevice() {
        const FlatbedScanSettings settings = MakeFlatbedScanSettings(&m_info);
        ASSERT_EQ(0, m_device->set_scanparam(&settings));
        ASSERT_EQ(0, m_device->tell_scanner());
        m_robin->TakeCalls();
    }

    // The scan stage's messages in queue A.
    void Scan(CMsgOrvQueue& a) {
        ASSERT_TRUE(a.create_semaphores());
        CScanProcess scan(&a, m_device.get(), &m_adapter, &m_info);
        scan.run_guarded();
    }

    // Queue A through the page- or block-mode stage into queue B.
    void Process(CMsgOrvQueue& a, CMsgOrvQueue& b, bool block) {
        ASSERT_TRUE(b.create_semaphores());
        std::unique_ptr<COrvProcess> stage;
        if (block) stage = std::make_unique<CBlockIPProcess>(&a, &b, &m_adapter, &m_info);
        else stage = std::make_unique<CPageIPProcess>(&a, &b, &m_adapter, &m_info);
        stage->run_guarded();
    }

    FakeClock m_clock;
    std::unique_ptr<RobinDoubleControl> m_robin;
    std::unique_ptr<CFlatbedScanner> m_device;
    HMODULE m_retouch = nullptr;
    HMODULE m_almanac = nullptr;
    void(WINAPI* m_script)(int, int, int, int, int) = nullptr;
    void(WINAPI* m_takeCalls)(char*, int) = nullptr;
    ScanInfoDouble m_info;
    AdapterDouble m_adapter;
};

TEST_F(Stages, ThePageAsTheScanStageAndThePageModeStageSendIt) {
    struct Case {
        const char* name;
        bool lampRemoval;
        const char* queueA;
        const char* queueB;
        const char* retouch;
    } cases[] = {
        {"lamp removal", true, "1 2 3 5 6 15(0) 8 10", "1 2 3 5 6 15(1) 8 10", "CreateRetouch\nInit\nexecute\nUnInit\n"},
        {"without lamp removal", false, "1 2 3 5 6 8 10", "1 2 3 5 6 15(1) 8 10",
         "CreateRetouch\nInit\nexecute\nUnInit\n"},
    };
    for (const Case& c : cases) {
        m_info.values[orv::AV_REMOVE_LAMP] = c.lampRemoval ? 1 : 0;
        // What the scan stage sends; then a second page for the stage below.
        PrepareDevice();
        CMsgOrvQueue a, b, copy;
        Scan(copy);
        EXPECT_EQ(c.queueA, Joined(Drain(copy))) << c.name;
        const auto calls = m_robin->TakeCalls();
        EXPECT_EQ(c.lampRemoval ? 2 : 1, RobinDoubleControl::Count(calls, "StopScanEx")) << c.name << ": front, back";
        PrepareDevice();
        Scan(a);
        Process(a, b, false);
        std::vector<IUnknown*> stores;
        EXPECT_EQ(c.queueB, Joined(Drain(b, &stores))) << c.name;
        EXPECT_EQ(c.retouch, RetouchCalls()) << c.name;
        ASSERT_EQ(1u, stores.size()) << c.name;
        auto* store = reinterpret_cast<orv::IOrvInformationStore*>(stores[0]);
        IUnknown* back = nullptr;
        EXPECT_EQ(c.lampRemoval ? 0 : -4514, store->get_information(orv::INFO_BACK_IMAGE, &back)) << c.name;
        if (back) {
            auto* image = reinterpret_cast<orv::IOrvImage*>(back);
            EXPECT_EQ(160, image->get_width()) << "320 pixels at 300 dpi, at 150 dpi";
            EXPECT_EQ(24, image->get_bpp());
            back->Release();
        }
        store->Release();
    }
}

TEST_F(Stages, FailuresTravelDownAsErrorsAndThePageStillEnds) {
    // A failed front start: the error, the back attempt, and the scan ended.
    m_info.values[orv::AV_REMOVE_LAMP] = 1;
    PrepareDevice();
    m_robin->Fail("StartScanEx", 1);
    m_robin->SetStatus(42);
    CMsgOrvQueue a;
    Scan(a);
    const auto failedStart = Drain(a);
    ASSERT_EQ(6u, failedStart.size()) << Joined(failedStart);
    EXPECT_EQ("1", failedStart[0]);
    EXPECT_EQ(0u, failedStart[1].find("11(")) << Joined(failedStart);
    EXPECT_EQ("6 15(0) 8 10", Joined({failedStart.begin() + 2, failedStart.end()}));
    EXPECT_EQ(2, RobinDoubleControl::Count(m_robin->TakeCalls(), "StopScanEx")) << "the failed start is ended too";

    // No memory for the page image: the page comes as one list of blocks.
    m_info.values[orv::AV_REMOVE_LAMP] = 0;
    PrepareDevice();
    SetPageImageAllocationFailing(true);
    Scan(a);
    EXPECT_EQ("1 2 4 5 6 8 10", Joined(Drain(a)));
    SetPageImageAllocationFailing(false);

    // A failed back pass (its parameters refused): its error, and no image below.
    m_info.values[orv::AV_REMOVE_LAMP] = 1;
    PrepareDevice();
    m_robin->Fail("SetScanParameter", 1);
    m_robin->SetStatus(42);
    CMsgOrvQueue b;
    Scan(a);
    Process(a, b, false);
    const std::string failedBack = Joined(Drain(b));
    EXPECT_EQ(std::string::npos, failedBack.find(" 3 ")) << failedBack;
    EXPECT_EQ(0u, failedBack.find("1 11(")) << failedBack;
    EXPECT_EQ(' ', failedBack[failedBack.size() - 3]) << failedBack;
    EXPECT_EQ("10", failedBack.substr(failedBack.size() - 2)) << failedBack;
}

TEST_F(Stages, ThePageModeStageEndsPagesThatLackWhatItWaitsFor) {
    struct Case {
        const char* name;
        bool lampRemoval;
        bool list;  // a type 4 message (without a list) instead of a page image
        const char* queueB;
    } cases[] = {
        // The error goes ahead of the batch end, so that nothing follows the page.
        {"no back image before the batch end", true, false, "1 11(-4401) 10"},
        {"a block list that did not come", false, true, "1 11(-4500) 10"},
    };
    for (const Case& c : cases) {
        m_info.values[orv::AV_REMOVE_LAMP] = c.lampRemoval ? 1 : 0;
        CMsgOrvQueue a, b;
        ASSERT_TRUE(a.create_semaphores());
        COrvProcess above(nullptr, &a);
        above.push_batch_start();
        above.push_image_start();
        if (c.list) above.push_img(static_cast<orv::IOrvEnumImage*>(nullptr));
        else above.push_img(NewImage(64, 8, 8));
        above.push_image_end();
        above.push_information_start();
        above.push_information_end();
        above.push_batch_end();
        Process(a, b, false);
        EXPECT_EQ(c.queueB, Joined(Drain(b))) << c.name;
    }
}

TEST_F(Stages, BlockModeSendsEveryProcessedBlockAndWhatTheLastCallReleases) {
    m_info.values[orv::AV_WINDOWS_NOT_READ] = 1;
    m_script(0, 0, 2, 0, 0);
    PrepareDevice();
    CMsgOrvQueue a, b;
    Scan(a);
    Process(a, b, true);
    // 240 lines at 300 dpi: blocks of 200 and 40 lines, then the two held back.
    EXPECT_EQ("1 2 3 3 3 3 5 6 8 10", Joined(Drain(b)));
    EXPECT_EQ("CreateRetouch\nInit\nexecute\nexecute\nexecute_last\nexecute_last\nexecute_last\nUnInit\n",
              RetouchCalls());
}

TEST_F(Stages, BlocksFollowTheResolution) {
    m_info.values[orv::AV_WINDOWS_NOT_READ] = 1;
    struct Case {
        int32_t lines, yres;
        const char* blocks;
    } cases[] = {{1400, 300, "1100 300"}, {900, 300, "900"}, {700, 100, "300 300 100"}};
    for (const Case& c : cases) {
        m_info.width = 16;
        m_info.length = c.lines;
        m_info.xres = m_info.yres = c.yres;
        PrepareDevice();
        CMsgOrvQueue a;
        ASSERT_TRUE(a.create_semaphores());
        CScanProcess scan(&a, m_device.get(), &m_adapter, &m_info);
        // The stage blocks at ten messages: the test reads them as they come.
        struct Runner {
            static DWORD WINAPI Run(void* stage) {
                static_cast<CScanProcess*>(stage)->run_guarded();
                return 0;
            }
        };
        HANDLE thread = CreateThread(nullptr, 0, Runner::Run, &scan, 0, nullptr);
        std::string blocks;
        for (;;) {
            COrvMsg* message = a.pop();
            const int32_t type = message->get_type();
            if (type == kMsgImage) {
                blocks += (blocks.empty() ? "" : " ") +
                          std::to_string(static_cast<COrvImgMsg*>(message)->get_image()->get_length());
            }
            delete message;
            if (type == kMsgBatchEnd) break;
        }
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
        CloseHandle(thread);
        EXPECT_EQ(c.blocks, blocks) << c.lines << " lines at " << c.yres << " dpi";
    }
}


TEST_F(Stages, ANewPageStopsThePreviousPagesThreadsInEveryState) {
    {
        // A page not read to its end, then the next page on the same controller.
        CPageScanCtrl page(m_device.get(), &m_adapter, &m_info);
        CImgIterator* first = nullptr;
        ASSERT_EQ(0, page.scan_start(&first));
        std::unique_ptr<CImgIterator> firstPage(first);
        CImgIterator* second = nullptr;
        ASSERT_EQ(0, page.scan_start(&second));
        std::unique_ptr<CImgIterator> secondPage(second);
        firstPage.reset();
        EXPECT_EQ(320u * 240u, ReadThrough(*secondPage)) << "the second page is whole and only itself";
    }  // the image is handed out before the SCAN thread stops the unit: the end joins it

    // A stop while the threads still have more than ten messages to send.
    m_info.values[orv::AV_WINDOWS_NOT_READ] = 1;
    m_info.width = 16;
    m_info.length = 2000;
    m_info.yres = 50;  // 100-line blocks: 20 of them
    m_robin->TakeCalls();
    {
        CBlockScanCtrl block(m_device.get(), &m_adapter, &m_info);
        CImgIterator* unread = nullptr;
        ASSERT_EQ(0, block.scan_start(&unread));
        delete unread;
    }  // the controller's end stops and joins its threads
    // Both threads ran their page to its end: the scan was started and the
    // unit told to stop once, and no stop is left for the next page.
    const std::vector<std::string> calls = m_robin->TakeCalls();
    EXPECT_EQ(1, RobinDoubleControl::Count(calls, "StartScanEx"));
    EXPECT_EQ(1, RobinDoubleControl::Count(calls, "StopScanEx"));
    EXPECT_GE(20, RobinDoubleControl::Count(calls, "ReadScan"));
    EXPECT_FALSE(m_device->stop_requested());
}

HRESULT NoComOnScanThread(const char* name) {
    if (std::string(name) == kScanThreadName) return E_OUTOFMEMORY;
    return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

mfc::CWinThread* NoImageProcessThread(mfc::AFX_THREADPROC proc, LPVOID param, const char* name) {
    if (std::string(name) == kImageProcessThreadName) return nullptr;
    return mfc::AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
}

TEST_F(Stages, ThreadsThatCannotStartStillEndThePage) {
    // No COM on the SCAN thread: an error and a batch end reach the driver stage.
    SetWorkerComInitializer(NoComOnScanThread);
    CPageScanCtrl page(m_device.get(), &m_adapter, &m_info);
    CImgIterator* iterator = nullptr;
    ASSERT_EQ(0, page.scan_start(&iterator));
    std::unique_ptr<CImgIterator> unscanned(iterator);
    EXPECT_EQ(isis::kOutOfMemory, unscanned->forward_tags());
    SetWorkerComInitializer(nullptr);

    // One of the two threads not made: the other ends unrun and the page fails.
    SetWorkerThreadStarter(NoImageProcessThread);
    m_robin->TakeCalls();
    iterator = nullptr;
    EXPECT_EQ(isis::kBadArgument, page.scan_start(&iterator));
    EXPECT_EQ(nullptr, iterator);
    EXPECT_EQ(0, RobinDoubleControl::Count(m_robin->TakeCalls(), "StartScanEx")) << "the SCAN thread did not scan";
}

TEST_F(Stages, FurtherWindowsComeFromTheFirstPagesOriginal) {
    m_script(0, 0, 0, 1, 0);
    struct Case {
        const char* name;
        bool outprocess;
        const char* further;  // Retouch calls for the second window
    } cases[] = {
        {"in process", false, "CreateRetouch\nInit\nget_image\nexecute\nUnInit\n"},
        {"AlwaysOutprocess", true, "CreateRetouch\nInit\nget_images\nOutprocessExecute\nUnInit\n"},
    };
    for (const Case& c : cases) {
        m_adapter.windowCount = 2;
        m_adapter.window = 1;
        CMultiStreamScanCtrl core(m_device.get(), &m_adapter, &m_info);
        ASSERT_EQ(0, core.batchscan_start()) << c.name;
        m_robin->TakeCalls();
        CImgIterator* iterator = nullptr;
        ASSERT_EQ(0, core.scan_start(&iterator)) << c.name;
        std::unique_ptr<CImgIterator> first(iterator);
        EXPECT_EQ(320u * 240u, ReadThrough(*first)) << c.name;
        EXPECT_EQ(0, first->backward_tags());
        EXPECT_EQ(0, core.scan_end()) << c.name;
        first.reset();
        RetouchCalls();

        SetUserSwitch(kAlwaysOutprocessValue, c.outprocess);
        m_adapter.window = 2;
        iterator = nullptr;
        ASSERT_EQ(0, core.scan_start(&iterator)) << c.name;
        std::unique_ptr<CImgIterator> second(iterator);
        EXPECT_EQ(320u * 240u, ReadThrough(*second)) << c.name;
        EXPECT_EQ(0, second->backward_tags());
        EXPECT_EQ(0, core.scan_end()) << c.name;
        EXPECT_EQ(c.further, RetouchCalls()) << c.name;
        EXPECT_EQ(1, RobinDoubleControl::Count(m_robin->TakeCalls(), "StartScanEx")) << c.name << ": one device scan";
        EXPECT_EQ(0, core.batchscan_end());
        EXPECT_EQ((std::vector<int32_t>{2, 0}), m_info.selected) << c.name;
        m_info.selected.clear();
        SetUserSwitch(kAlwaysOutprocessValue, false);
    }
}

// Every call of the stages that may run a tool (sparrow, pipit, siskin,
// tumbler) finds the application's cancel in the page's store: the bands and
// the band end (siskin), the page in process and out of process, and the
// further windows in and out of process. The kit's cancel is on while the
// calls run, so the flag they find says 1; the store that goes on to the
// driver stage no longer holds it.
TEST_F(Stages, EveryCallThatMayRunAToolFindsTheApplicationsCancel) {
    auto takeCancels = reinterpret_cast<void(WINAPI*)(char*, int)>(
        reinterpret_cast<void*>(GetProcAddress(m_retouch, "RetouchTakeCancels")));
    ASSERT_NE(nullptr, takeCancels);
    auto cancels = [&] {
        char text[1024] = {};
        takeCancels(text, sizeof text);
        return std::string(text);
    };
    cancels();
    const struct {
        const char* name;
        bool block;
        bool list;  // the page as a list of blocks (out of process)
        const char* seen;
    } roads[] = {
        {"block mode", true, false, "execute 1\nexecute 1\nexecute_last 1\n"},
        {"page mode in process", false, false, "execute 1\n"},
        {"page mode out of process", false, true, "OutprocessExecute 1\n"},
    };
    for (const auto& road : roads) {
        m_adapter.cancelRequested = 1;
        CMsgOrvQueue a, b;
        ASSERT_TRUE(a.create_semaphores());
        COrvProcess above(nullptr, &a);
        above.push_batch_start();
        above.push_image_start();
        if (road.block) {
            above.push_img(NewImage(64, 8, 8));
            above.push_img(NewImage(64, 8, 8));
        } else if (road.list) {
            auto* blocks = new orv::CEnumImage();
            ASSERT_EQ(S_OK, blocks->add(NewImage(64, 8, 8)));
            above.push_img(static_cast<orv::IOrvEnumImage*>(blocks));
        } else {
            above.push_img(NewImage(64, 8, 8));
        }
        above.push_image_end();
        above.push_information_start();
        above.push_information_end();
        above.push_batch_end();
        Process(a, b, road.block);
        m_adapter.cancelRequested = 0;
        std::vector<IUnknown*> stores;
        const std::string queueB = Joined(Drain(b, &stores));
        EXPECT_EQ(std::string::npos, queueB.find("11(")) << road.name << ": " << queueB;
        EXPECT_EQ(road.seen, cancels()) << road.name;
        for (IUnknown* pointer : stores) {
            auto* store = reinterpret_cast<orv::IOrvInformationStore*>(pointer);
            IUnknown* flag = nullptr;
            EXPECT_EQ(-4514, store->get_information(orv::INFO_CANCEL, &flag)) << road.name << ": the flag went back";
            if (flag) flag->Release();
            store->Release();
        }
    }

    m_script(0, 0, 0, 1, 0);
    for (bool outprocess : {false, true}) {
        const char* name = outprocess ? "a further window out of process" : "a further window in process";
        m_adapter.windowCount = 2;
        m_adapter.window = 1;
        CMultiStreamScanCtrl core(m_device.get(), &m_adapter, &m_info);
        ASSERT_EQ(0, core.batchscan_start()) << name;
        CImgIterator* iterator = nullptr;
        ASSERT_EQ(0, core.scan_start(&iterator)) << name;
        std::unique_ptr<CImgIterator> first(iterator);
        EXPECT_EQ(320u * 240u, ReadThrough(*first)) << name;
        EXPECT_EQ(0, first->backward_tags()) << name;
        EXPECT_EQ(0, core.scan_end()) << name;
        first.reset();
        EXPECT_EQ("execute 0\n", cancels()) << name << ": the first window's page";

        SetUserSwitch(kAlwaysOutprocessValue, outprocess);
        m_adapter.window = 2;
        m_adapter.cancelRequested = 1;
        iterator = nullptr;
        ASSERT_EQ(0, core.scan_start(&iterator)) << name;
        m_adapter.cancelRequested = 0;
        std::unique_ptr<CImgIterator> second(iterator);
        EXPECT_EQ(outprocess ? "OutprocessExecute 1\n" : "execute 1\n", cancels()) << name;
        EXPECT_EQ(320u * 240u, ReadThrough(*second)) << name;
        EXPECT_EQ(0, second->backward_tags()) << name;
        second.reset();
        EXPECT_EQ(0, core.scan_end()) << name;
        EXPECT_EQ(0, core.batchscan_end()) << name;
        SetUserSwitch(kAlwaysOutprocessValue, false);
    }
    m_script(0, 0, 0, 0, 0);
    m_info.selected.clear();
    RetouchCalls();
}

// ---- simulation ----

// A bitmap file: 24 bits with pixel (x, y) = red x, green y, blue x ^ y, or
// 8 bits with gray x + y; `height` 0 writes a header the reader refuses.
void WriteBitmap(const char* path, int32_t width, int32_t height, int16_t bpp) {
    const int32_t rows = height > 0 ? height : 4;
    const int32_t sync = bpp == 24 ? (width * 3 + 3) & ~3 : (width + 3) & ~3;
    const int32_t palette = bpp == 8 ? 1024 : 0;
    std::vector<uint8_t> file(54 + palette + sync * rows, 0);
    const int32_t fileSize = static_cast<int32_t>(file.size());
    const int32_t info = 40;
    const int32_t ppm = 11811;
    file[0] = 'B';
    file[1] = 'M';
    memcpy(&file[2], &fileSize, 4);
    memcpy(&file[14], &info, 4);
    memcpy(&file[18], &width, 4);
    memcpy(&file[22], &height, 4);
    file[26] = 1;
    memcpy(&file[28], &bpp, 2);
    memcpy(&file[38], &ppm, 4);
    memcpy(&file[42], &ppm, 4);
    for (int i = 0; i < palette / 4; ++i) file[54 + 4 * i] = file[55 + 4 * i] = file[56 + 4 * i] = static_cast<uint8_t>(i);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* line = &file[54 + palette + (rows - 1 - y) * sync];  // bottom line first
        for (int32_t x = 0; x < width; ++x) {
            if (bpp == 24) {
                line[3 * x] = static_cast<uint8_t>(x ^ y);  // blue
                line[3 * x + 1] = static_cast<uint8_t>(y);
                line[3 * x + 2] = static_cast<uint8_t>(x);  // red
            } else {
                line[x] = static_cast<uint8_t>(x + y);
            }
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

// The simulation's page image for the window.
orv::IOrvImage* SimulatedPage(AdapterDouble& adapter, ScanInfoDouble& info) {
    CMsgOrvQueue a;
    EXPECT_TRUE(a.create_semaphores());
    CScanProcessSimulation scan(&a, nullptr, &adapter, &info);
    scan.run_guarded();
    orv::IOrvImage* page = nullptr;
    while (COrvMsg* message = a.pop_within(0)) {
        if (message->get_type() == kMsgImage) page = static_cast<COrvImgMsg*>(message)->take_image();
        delete message;
    }
    return page;
}

bool SlantedLines(orv::IOrvImage* page, uint8_t line, uint8_t paper) {
    const int32_t width = page->get_width();
    for (int32_t y = 0; y < page->get_length(); ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool onLine = x == y % width || x == (2 * y) % width || x == (3 * y) % width;
            if (page->get_data()[y * page->get_sync() + x] != (onLine ? line : paper)) return false;
        }
    return true;
}

TEST_F(Stages, TheSimulationCutsItsBitmapToTheWindow) {
    m_adapter.simulation = TRUE;
    m_info.bpp = 24;
    m_info.width = 40;
    m_info.length = 30;
    WriteBitmap("C:\\24.bmp", 50, 35, 24);
    orv::IOrvImage* page = SimulatedPage(m_adapter, m_info);
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(30, page->get_length());
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const uint8_t* pixel = page->get_data() + y * page->get_sync() + 3 * x;
            ASSERT_EQ(x, pixel[0]) << x << "," << y;
            ASSERT_EQ(y, pixel[1]) << x << "," << y;
            ASSERT_EQ(x ^ y, pixel[2]) << x << "," << y;
        }
    page->Release();
    DeleteFileA("C:\\24.bmp");
}

TEST_F(Stages, TheSimulationDrawsSlantedLinesWhenItsBitmapCannotServe) {
    m_adapter.simulation = TRUE;
    m_info.bpp = 8;
    m_info.width = 40;
    m_info.length = 30;
    struct Case {
        const char* name;
        int32_t height;
        int16_t bpp;
    } cases[] = {{"a bitmap of another depth", 35, 24}, {"a header of no lines", 0, 8}, {"a gray bitmap", 35, 8}};
    for (const Case& c : cases) {
        WriteBitmap("C:\\8.bmp", 50, c.height, c.bpp);
        orv::IOrvImage* page = SimulatedPage(m_adapter, m_info);
        ASSERT_NE(nullptr, page) << c.name;
        const bool usable = c.bpp == 8 && c.height > 0;
        EXPECT_EQ(!usable, SlantedLines(page, 0, 255)) << c.name;
        if (usable) { EXPECT_EQ(12 + 5, page->get_data()[5 * page->get_sync() + 12]) << c.name; }
        page->Release();
    }
    DeleteFileA("C:\\8.bmp");
    // Without the file the user is asked for one; Cancel keeps the lines.
    BoxWatcher watcher;
    orv::IOrvImage* page = SimulatedPage(m_adapter, m_info);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(SlantedLines(page, 0, 255));
    page->Release();
    ASSERT_EQ(1u, watcher.titles().size());
    EXPECT_EQ("Simulation mode: Select bmp file for output image", watcher.titles()[0]);
}

}  // namespace
