// CHeronDlg in this process over the installed robin.dll and kestrel.dll and
// the simulated unit: what it shows, what it writes and when it refuses.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "BoxAnswer.h"
#include "EveryoneSyncSecurity.h"
#include "HeronApp.h"
#include "HeronHarness.h"
#include "InfoLog.h"
#include "RegistryGuard.h"
#include "SimulatedUnitFixture.h"
#include "resource.h"

namespace {

using herontest::ItemText;
using herontest::RunHeronDialog;
using herontest::TypeInto;
using plt470sim::Bytes;
using plt470sim::CommandRecord;

constexpr int kLeading = 123;
constexpr int kSide = 45;

class HeronUnitTest : public plt470sim::SimulatedUnitTest {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config;
        config.nvm = plt470sim::defaultNvm();
        config.nvm[plt470sim::nvm::kLeadingEdge] = 0;
        config.nvm[plt470sim::nvm::kLeadingEdge + 1] = kLeading;
        config.nvm[plt470sim::nvm::kSideEdge] = 0;
        config.nvm[plt470sim::nvm::kSideEdge + 1] = kSide;
        config.inquiry = plt470sim::defaultInquiry();
        memcpy(&config.inquiry[plt470sim::inquiry::kRevision], "2.31", 4);
        return config;
    }

    static int Word(const Bytes& data, size_t at) { return data[at] << 8 | data[at + 1]; }

    // The SEND 0x85 (NVM write) commands since the log was cleared.
    std::vector<CommandRecord> NvmWrites() {
        std::vector<CommandRecord> writes;
        for (const CommandRecord& r : unit().commandLog(plt470sim::op::kSend10))
            if (r.dataType() == 0x85) writes.push_back(r);
        return writes;
    }

    orvtest::HkcuDwordSwitch m_wait{herontest::kProfileGeneral, "waittime", 0};
};

TEST_F(HeronUnitTest, ShowsTheUnitsEdgesAndRevision) {
    const herontest::Shown shown = herontest::ShowAndCancel("heron_service_dialog");
    EXPECT_EQ(std::to_string(kLeading), shown.leading);
    EXPECT_EQ(std::to_string(kSide), shown.side);
    EXPECT_EQ("2.31", shown.revision);
    EXPECT_FALSE(shown.applyEnabled);
}

// The ends of the range are written: one NVM write with the words at 20 and
// 22, big-endian, then the values are read back.
TEST_F(HeronUnitTest, WritesTheEndsOfTheRange) {
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        unit().clearCommandLog();
        TypeInto(dialog, IDC_EDIT_LEADING_EDGE, "1");
        TypeInto(dialog, IDC_EDIT_SIDE_EDGE, "399");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_APPLY)));
        d.Click(dialog, IDC_APPLY);
        EXPECT_TRUE(herontest::WaitFor([&] { return !NvmWrites().empty(); }));
        // Written, read back, and Apply off again (also once the edits were
        // refilled): looked at once the click's handler has ended.
        EXPECT_TRUE(herontest::WaitHandled(dialog));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_APPLY)));
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    const std::vector<CommandRecord> writes = NvmWrites();
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(1, Word(writes[0].data, 20));
    EXPECT_EQ(399, Word(writes[0].data, 22));
    const Bytes nvm = unit().nvm();
    EXPECT_EQ(1, Word(nvm, plt470sim::nvm::kLeadingEdge));
    EXPECT_EQ(399, Word(nvm, plt470sim::nvm::kSideEdge));
    // The read-back comes after the write.
    const std::vector<CommandRecord> log = unit().commandLog();
    bool readAfterWrite = false;
    for (const CommandRecord& r : log)
        if (r.opcode() == plt470sim::op::kRead10 && r.dataType() == 0x69 && r.sequence > writes[0].sequence)
            readAfterWrite = true;
    EXPECT_TRUE(readAfterWrite);
}

// Values outside 1..399 and a text that is no number bring the prompt; nothing
// is written and the edits show the last values read again.
TEST_F(HeronUnitTest, RefusesValuesOutsideTheRange) {
    const struct {
        int id;
        const char* text;
        const char* prompt;
    } cases[] = {
        {IDC_EDIT_LEADING_EDGE, "0", "Enter a whole number from 1 to 399."},
        {IDC_EDIT_SIDE_EDGE, "400", "Enter a whole number from 1 to 399."},
        {IDC_EDIT_LEADING_EDGE, "x", "Enter a whole number."},
    };
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        unit().clearCommandLog();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            TypeInto(dialog, c.id, c.text);
            d.Click(dialog, IDOK);
            EXPECT_EQ(c.prompt, herontest::AnswerBox(d, herontest::kAppName, 0,
                                                     c.text[0] == '0' ? "heron_range_prompt" : nullptr));
            EXPECT_TRUE(herontest::WaitFor([&] { return ItemText(dialog, c.id) != c.text; }));
            EXPECT_EQ(std::to_string(kLeading), ItemText(dialog, IDC_EDIT_LEADING_EDGE));
            EXPECT_EQ(std::to_string(kSide), ItemText(dialog, IDC_EDIT_SIDE_EDGE));
            EXPECT_TRUE(IsWindow(dialog));
        }
        d.Screenshot(dialog, "heron_service_dialog_after_prompt");
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_TRUE(NvmWrites().empty());
}

TEST_F(HeronUnitTest, OkWithApplyDisabledSendsNothing) {
    INT_PTR result = RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        unit().clearCommandLog();
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(unit().commandLog(plt470sim::op::kSend10).empty());
}

// A write the unit refuses keeps the dialog open on OK, with the values read before.
TEST_F(HeronUnitTest, FailedWriteKeepsTheDialogOpen) {
    std::string text;
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        TypeInto(dialog, IDC_EDIT_LEADING_EDGE, "200");
        unit().injectSense(4, 0x15, 0x04, plt470sim::op::kSend10);  // lock switch: status 179
        {
            orvtest::BoxAnswerer box(herontest::kAppName);
            d.Click(dialog, IDOK);
            EXPECT_TRUE(herontest::WaitFor([&] { return box.answered() > 0; }));
            text = box.text();
        }
        // Still shown once the box is gone and OK's handler has ended.
        EXPECT_TRUE(herontest::WaitFor([&] { return d.FindWindowNow(herontest::kAppName) == nullptr; }));
        EXPECT_TRUE(herontest::WaitHandled(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(herontest::WaitFor([&] { return ItemText(dialog, IDC_EDIT_LEADING_EDGE) == "123"; }));
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_EQ("Scanner is locked. Turn off the lock switch.", text);
    EXPECT_EQ(kLeading, Word(unit().nvm(), plt470sim::nvm::kLeadingEdge));
}

TEST_F(HeronUnitTest, LockSwitchAtStart) {
    unit().setLockSwitch(true);
    std::string text;
    std::thread answer([&] {
        orvtest::DialogDriver driver;
        text = herontest::AnswerBox(driver, herontest::kAppName, 0, "heron_status_box");
    });
    EXPECT_EQ(IDCANCEL, RunHeronDialog(nullptr));
    answer.join();  // AnswerBox waits a bounded time
    unit().setLockSwitch(false);
    EXPECT_EQ("Scanner is locked. Turn off the lock switch.", text);
}

// While the dialog is open the exclusion mutex exists, so an ISIS driver's
// start (which creates it the same way and refuses when it existed) gets
// -4539; closing the dialog lets it go.
TEST_F(HeronUnitTest, HoldsTheExclusionMutexWhileOpen) {
    DWORD whileOpen = 0;
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        HANDLE probe = orv::CreateEveryoneMutex("Global\\ORV_SVC_MUTEX_PLT470", &whileOpen);
        if (probe) CloseHandle(probe);
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), whileOpen);
    HANDLE after = OpenMutexA(SYNCHRONIZE, FALSE, "Global\\ORV_SVC_MUTEX_PLT470");
    EXPECT_EQ(nullptr, after);
    if (after) CloseHandle(after);
}

// This process has no log handle (it never opened the wide log): the login
// takes a word as heron.exe with the logging library does.
TEST(HeronLoginInProcess, WorksWithoutTheLoggingLibrary) {
    bool accepted = false;
    orvtest::DialogDriver driver;
    driver.Drive([&] { accepted = heron::RunServiceLogin(); },
                 [](orvtest::DialogDriver& d) {
                     HWND login = d.WaitWindow("Password");
                     if (!login) return;
                     SendMessageA(GetDlgItem(login, IDC_EDIT_PASSWORD), WM_SETTEXT, 0,
                                  reinterpret_cast<LPARAM>("Gravel"));
                     d.Click(login, IDOK);
                     d.WaitGone(login);
                 });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(0u, orv::CInfoLoggerW::Instance().handle());
}

}  // namespace
