// The kit lock: the core's device-change thread opens and closes the STI
// device and sends tag messages while the application's thread reads and
// writes tags. The kit guards its value store and STI object, and never holds
// that lock while a driver's override runs (the core calls the kit under its
// own lock, and the driver's overrides call the core).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "SDKDriverBaseC.h"
#include "SDKTag.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::kit;

namespace {

constexpr uint16_t kTagWindowNumber = 6101;
constexpr uint16_t kTagValueNumber = 6102;
constexpr DWORD kOtherThreadWaitMs = 20000;  // bound on every wait for the other thread

class NumberedTag : public SDKTagLongC {
public:
    NumberedTag(SDKDriverBaseC* driver, const char* name, uint16_t number) : SDKTagLongC(driver, name), m_number(number) {}
    uint16_t TagNumber() override { return m_number; }
    // The driver's choice list may come from the core; the test hooks in here.
    SDKChoiceC* GetChoiceList() override {
        if (onChoices) onChoices();
        return SDKTagLongC::GetChoiceList();
    }
    std::function<void()> onChoices;

private:
    uint16_t m_number;
};

// A value kept per window: each new window adds an entry to the store.
class PerWindowTag : public NumberedTag {
public:
    using NumberedTag::NumberedTag;
    int GetIndexTags(const char* const** names) override {
        static const char* const kIndex[] = {"Window"};
        *names = kIndex;
        return 1;
    }
};

class StoreDriver : public SDKDriverBaseC, public SDKSTIPassthroughC {
public:
    BYTE MatchSTI(const char* name) override {
        if (onMatch) onMatch();
        return SDKDevC::MatchSTI(name);
    }
    // The kit's tag message handling, as DrvSend reaches it.
    int TagMessage(uint16_t msg, int32_t p1, int32_t p2) { return HandleTagMessage(msg, p1, p2); }

    std::function<void()> onMatch;
    NumberedTag window{this, "Window", kTagWindowNumber};
    PerWindowTag value{this, "Value", kTagValueNumber};
};

int32_t Ptr(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// What the core's device-change thread does to the kit: UninitSTI, InitSTI
// with the flatbed's connection name, and the device's name by escape.
bool Reopen(StoreDriver& driver) {
    try {
        driver.Uninit();
        driver.Init();
        driver.Open("STI - 0001");
        char name[64] = {};
        driver.SendCustom(reinterpret_cast<DWORD>(name), sizeof name, 0x8003, 0, 0);
        return std::strcmp(name, "NORVI PLT-470") == 0;
    } catch (int) {
        return false;
    }
}

}  // namespace

// The application's thread keeps adding per-window values while the device
// thread re-opens the STI device and saves and flushes the settings, as the
// core's tag messages do: both finish with every value where it was written.
TEST(KitLock, TagValuesAndTheStiDeviceSurviveTwoThreads) {
    StoreDriver driver;
    constexpr int kWindows = 200;
    constexpr int kReopens = 20;
    std::atomic<int> wrongReads{0};
    std::thread application([&] {
        for (int w = 0; w < kWindows; ++w) {
            driver.TagMessage(isis::PIX_TAG_SET_LONG, kTagWindowNumber, w);
            driver.TagMessage(isis::PIX_TAG_SET_LONG, kTagValueNumber, 1000 + w);
            int32_t read = 0;
            driver.TagMessage(isis::PIX_TAG_GET_LONG, kTagValueNumber, Ptr(&read));
            if (read != 1000 + w) ++wrongReads;
        }
    });
    int failedReopens = 0;
    for (int i = 0; i < kReopens; ++i) {
        if (!Reopen(driver)) ++failedReopens;
        driver.TagMessage(isis::PIX_TAG_SAVE_VALUE, 0, 0);
        driver.TagMessage(isis::PIX_TAG_FLUSH_VALUE, 0, 0);
    }
    application.join();
    EXPECT_EQ(failedReopens, 0);
    EXPECT_EQ(wrongReads.load(), 0);
    for (int w = 0; w < kWindows; ++w) {
        driver.window.SetLong(0, w);
        EXPECT_EQ(driver.value.GetLong(0), 1000 + w) << "window " << w;
    }
    EXPECT_EQ(driver.CountStiDevices(), 2);
    driver.Uninit();
}

// A driver's overrides run without the kit lock: while one runs on one
// thread, another thread gets through the store or the STI object. Each
// override waits (bounded) for that other thread; under a held lock the
// other thread could not finish and the wait would run out.
TEST(KitLock, IsNotHeldWhileADriverOverrideRuns) {
    struct Case {
        const char* what;
        bool openFirst;                                                  // the STI device is open before
        std::function<void(StoreDriver&, std::function<void()>)> hook;   // installs the waiting override
        std::function<void(StoreDriver&)> trigger;                       // runs it on this thread
        std::function<void(StoreDriver&)> other;                         // the other thread's work
    } cases[] = {
        {"MatchSTI during InitSTI, a tag write beside it", false,
         [](StoreDriver& d, std::function<void()> wait) { d.onMatch = wait; },
         [](StoreDriver& d) {
             d.Init();
             d.Open("STI - 0001");
         },
         [](StoreDriver& d) { d.TagMessage(isis::PIX_TAG_SET_LONG, kTagWindowNumber, 7); }},
        {"a choice list during a tag read, UninitSTI and InitSTI beside it", true,
         [](StoreDriver& d, std::function<void()> wait) { d.value.onChoices = wait; },
         [](StoreDriver& d) {
             int32_t read = 0;
             d.TagMessage(isis::PIX_TAG_GET_LONG, kTagValueNumber, Ptr(&read));
         },
         [](StoreDriver& d) { Reopen(d); }},
    };
    for (const Case& c : cases) {
        StoreDriver driver;
        if (c.openFirst) {
            driver.Init();
            driver.Open("STI - 0001");
        }
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread other;
        DWORD waited = WAIT_FAILED;
        bool started = false;
        c.hook(driver, [&] {
            if (started) return;
            started = true;
            other = std::thread([&] {
                c.other(driver);
                SetEvent(done);
            });
            waited = WaitForSingleObject(done, kOtherThreadWaitMs);
        });
        try {
            c.trigger(driver);
        } catch (int code) {
            ADD_FAILURE() << c.what << ": " << code;
        }
        if (other.joinable()) other.join();
        EXPECT_TRUE(started) << c.what;
        EXPECT_EQ(waited, WAIT_OBJECT_0) << c.what;
        driver.onMatch = nullptr;
        driver.value.onChoices = nullptr;
        driver.Uninit();
        CloseHandle(done);
    }
}
