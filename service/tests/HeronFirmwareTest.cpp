// Firmware writing from CHeronDlg in this process, over the installed robin
// and kestrel and the simulated unit, whose state folder keeps the NVM and
// the stored image across a restart. Images come from the unit's own fixture.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include <windows.h>

#include <winioctl.h>

#include "BoxAnswer.h"
#include "HeronHarness.h"
#include "RegistryGuard.h"
#include "SimulatedUnitFixture.h"
#include "resource.h"

namespace {

using herontest::AnswerBox;
using herontest::ItemText;
using herontest::RunHeronDialog;
using herontest::WaitFor;
using plt470sim::Bytes;
using plt470sim::CommandRecord;

constexpr const char* kQuestionTitle = "service tool";
constexpr const char* kSuccessTitle = "Firm update is succeded.";
constexpr const char* kSuccessText =
    "Please do to close this application and to restart the scanner after blink of LED stops. ";
// What a failed write adds to "Failed. Error Code N": the unit's status as text, then what stays.
constexpr const char* kRefusedText =
    "The unit refused the image: the file is damaged or is not firmware for this unit. Load an undamaged "
    "firmware file.";
constexpr const char* kLostText =
    "The connection to the unit broke off during the write. Check the unit's cable and power, then load the "
    "file again.";
constexpr const char* kLockedText = "Scanner is locked. Turn off the lock switch.";
// The code and what the unit reported, nothing more: no promise about the
// firmware the unit kept, which a write cut off may not have left it.
std::string FailedText(int code, const char* status) {
    return "Failed. Error Code " + std::to_string(code) + "\n" + status;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Load..., the file typed into the file dialog, and the question answered.
// An empty `path` cancels the file dialog.
void PickFile(orvtest::DialogDriver& d, HWND dialog, const std::string& path, int answer = IDYES,
              const char* screenshot = nullptr) {
    d.Click(dialog, IDC_LOAD);
    HWND open = d.WaitWindow("Open");
    if (!open) return;
    if (screenshot) d.CaptureSystemDialog(open, screenshot);  // the system's file dialog
    if (path.empty()) {
        d.Click(open, IDCANCEL);
        d.WaitGone(open);
        return;
    }
    HWND name = orvtest::DialogDriver::ChildOfClass(open, "Edit");
    ASSERT_NE(nullptr, name);
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    d.Click(open, IDOK);
    d.WaitGone(open);
    HWND question = d.WaitWindow(kQuestionTitle);
    if (!question) return;
    if (screenshot) d.Screenshot(question, std::string(screenshot) + "_question");
    AnswerBox(d, kQuestionTitle, answer);
}

class HeronFirmwareTest : public plt470sim::SimulatedUnitTest {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config;
        config.stateFolder = m_state.path();
        return config;
    }

    std::vector<CommandRecord> FirmwareSends() {
        std::vector<CommandRecord> sends;
        for (const CommandRecord& r : unit().commandLog(plt470sim::op::kSend10))
            if (r.dataType() == 0x86) sends.push_back(r);
        return sends;
    }

    plt470sim::TemporaryFolder m_state{"heron_state"};
    plt470sim::TemporaryFolder m_files{"heron_files"};
    orvtest::HkcuDwordSwitch m_wait{herontest::kProfileGeneral, "waittime", 0};
};

// One SEND 0x86 qualifier 2 of the whole file, stored unchanged; then the
// dialog is locked with "Close". A typed name of another extension is sent the same way.
TEST_F(HeronFirmwareTest, WritesTheFileInOneSendAndLocksTheDialog) {
    const struct {
        const char* name;
        const char* revision;
    } cases[] = {{"update.mcs", "1.07"}, {"update.bin", "1.08"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = plt470sim::buildFirmwareImage(c.revision, 0x6000);
        WriteFile(m_files.file(c.name), image);
        unit().clearCommandLog();
        std::string success;
        bool locked = false;
        RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
            PickFile(d, dialog, m_files.file(c.name), IDYES, c.revision[3] == '7' ? "heron_file_dialog" : nullptr);
            success = AnswerBox(d, kSuccessTitle, 0, c.revision[3] == '7' ? "heron_firmware_succeeded" : nullptr);
            locked = WaitFor([&] { return ItemText(dialog, IDCANCEL) == "Close"; });
            EXPECT_EQ("", ItemText(dialog, IDC_EDIT_LEADING_EDGE));
            EXPECT_EQ("", ItemText(dialog, IDC_EDIT_SIDE_EDGE));
            EXPECT_EQ("", ItemText(dialog, IDC_FIRMWARE_VERSION));
            for (int id : {IDC_EDIT_LEADING_EDGE, IDC_EDIT_SIDE_EDGE, IDC_LOAD, IDC_APPLY, IDOK})
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
            if (c.revision[3] == '7') d.Screenshot(dialog, "heron_service_dialog_locked");
            d.Click(dialog, IDCANCEL);
            d.WaitGone(dialog);
        });
        EXPECT_EQ(kSuccessText, success);
        EXPECT_TRUE(locked);
        const std::vector<CommandRecord> sends = FirmwareSends();
        ASSERT_EQ(1u, sends.size());
        const uint32_t n = static_cast<uint32_t>(image.size());
        const std::array<uint8_t, 10> block = {0x2A, 0, 0x86, 0, 0, 2, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0};
        EXPECT_EQ(block, sends[0].cdb);
        EXPECT_EQ(image, unit().storedFirmware());
    }
}

// Nothing reaches the unit: an empty file, one too long for a SEND, No at the
// question, a cancelled file dialog.
TEST_F(HeronFirmwareTest, NothingIsSent) {
    WriteFile(m_files.file("empty.mcs"), {});
    {
        HANDLE sparse = CreateFileA(m_files.file("huge.mcs").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                    nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, sparse);
        DWORD returned = 0;
        DeviceIoControl(sparse, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = 0x1000000;
        SetFilePointerEx(sparse, end, nullptr, FILE_BEGIN);
        SetEndOfFile(sparse);
        CloseHandle(sparse);
    }
    WriteFile(m_files.file("good.mcs"), plt470sim::buildFirmwareImage("1.09", 0x100));
    const Bytes before = unit().storedFirmware();
    unit().clearCommandLog();
    std::string emptyText, hugeText;
    bool usable = false;
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        PickFile(d, dialog, m_files.file("empty.mcs"));
        emptyText = AnswerBox(d, herontest::kAppName);
        PickFile(d, dialog, m_files.file("huge.mcs"));
        hugeText = AnswerBox(d, herontest::kAppName);
        PickFile(d, dialog, m_files.file("good.mcs"), IDNO);
        PickFile(d, dialog, "");
        usable = IsWindowEnabled(GetDlgItem(dialog, IDC_LOAD)) && ItemText(dialog, IDCANCEL) == "Cancel";
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_EQ("The data is invalid.", emptyText);
    EXPECT_EQ("The data is invalid.", hugeText);
    EXPECT_TRUE(usable);
    EXPECT_TRUE(FirmwareSends().empty());
    EXPECT_EQ(before, unit().storedFirmware());
}

// A write that fails keeps the stored image and the dialog usable; a second
// Load then succeeds.
TEST_F(HeronFirmwareTest, FailedWritesKeepTheImage) {
    Bytes damaged = plt470sim::buildFirmwareImage("2.00", 0x800);
    damaged[100] ^= 0xFF;  // the CRC no longer matches
    WriteFile(m_files.file("damaged.mcs"), damaged);
    const Bytes good = plt470sim::buildFirmwareImage("2.01", 0x800);
    WriteFile(m_files.file("good.mcs"), good);
    const Bytes before = unit().storedFirmware();

    plt470sim::Fault shortData;
    shortData.kind = plt470sim::FaultKind::ShortData;
    shortData.opcode = plt470sim::op::kSend10;
    shortData.dataType = 0x86;
    shortData.shortBy = 16;
    plt470sim::Fault failData = shortData;
    failData.kind = plt470sim::FaultKind::FailData;
    const struct {
        const char* why;
        const char* file;
        const plt470sim::Fault* fault;
        bool lockSwitch;
        int code;
        const char* status;
    } cases[] = {
        // The unit refuses the image with 5/26/00: the driver's error number 119
        // (its detail number 2005 would read 213 in one byte, which names nothing).
        {"bad CRC", "damaged.mcs", nullptr, false, 119, kRefusedText},
        {"short data", "good.mcs", &shortData, false, 163, kLostText},
        {"failed data", "good.mcs", &failData, false, 250, kLostText},
        {"lock switch turned on after connect", "good.mcs", nullptr, true, 179, kLockedText},
    };
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
            if (c.fault) unit().injectFault(*c.fault);
            if (c.lockSwitch) unit().setLockSwitch(true);
            PickFile(d, dialog, m_files.file(c.file), IDYES, c.lockSwitch ? "heron_file_dialog_again" : nullptr);
            EXPECT_EQ(FailedText(c.code, c.status),
                      AnswerBox(d, herontest::kAppName, 0,
                                c.lockSwitch ? "heron_firmware_failed" : c.fault ? nullptr : "heron_firmware_refused"));
            unit().setLockSwitch(false);
            unit().clearFaults();
            EXPECT_EQ(before, unit().storedFirmware());
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LOAD)));
        }
        PickFile(d, dialog, m_files.file("good.mcs"));
        AnswerBox(d, kSuccessTitle);
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_EQ(good, unit().storedFirmware());
}

// The unit is unplugged while it holds the image's data phase: the write
// fails within the transport's bound (60 s) with the transfer error, the unit
// stores nothing of what it did not take whole, and the dialog stays usable:
// once the unit is back, Load writes a good image.
TEST_F(HeronFirmwareTest, UnitUnpluggedDuringTheWriteStoresNothing) {
    WriteFile(m_files.file("cut.mcs"), plt470sim::buildFirmwareImage("4.00", 0x6000));
    const Bytes good = plt470sim::buildFirmwareImage("4.01", 0x800);
    WriteFile(m_files.file("good.mcs"), good);
    const Bytes before = unit().storedFirmware();
    const uint32_t writesBefore = unit().firmwareWrites();
    plt470sim::Fault silent;
    silent.kind = plt470sim::FaultKind::Silent;
    silent.opcode = plt470sim::op::kSend10;
    silent.dataType = 0x86;
    unit().injectFault(silent);
    unit().clearCommandLog();

    bool held = false, usable = false, back = false;
    std::string failed;
    Bytes storedWhileGone;
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        PickFile(d, dialog, m_files.file("cut.mcs"));
        held = WaitFor([&] {
            const std::vector<CommandRecord> sends = FirmwareSends();
            return !sends.empty() && sends.back().held;
        });
        unit().unplug();
        orvtest::DialogDriver bounded(60000 + orvtest::kDialogWaitMs);  // the transport's bound, and a margin
        failed = AnswerBox(bounded, herontest::kAppName, 0, "heron_firmware_unit_gone");
        storedWhileGone = unit().storedFirmware();
        usable = IsWindowEnabled(GetDlgItem(dialog, IDC_LOAD)) && IsWindowEnabled(GetDlgItem(dialog, IDOK)) &&
                 ItemText(dialog, IDCANCEL) == "Cancel";
        unit().clearFaults();
        unit().replug();
        back = unit().waitForDriver(orvtest::kDialogWaitMs);
        PickFile(d, dialog, m_files.file("good.mcs"));
        AnswerBox(d, kSuccessTitle);
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_TRUE(held) << "the unit never held the data phase";
    EXPECT_EQ(FailedText(250, kLostText), failed);
    EXPECT_EQ(before, storedWhileGone);
    EXPECT_TRUE(usable);
    EXPECT_TRUE(back);
    const std::vector<CommandRecord> sends = FirmwareSends();
    ASSERT_EQ(2u, sends.size());
    EXPECT_EQ(0u, sends[0].transferred);
    EXPECT_FALSE(sends[0].statusDelivered);
    EXPECT_EQ(good, unit().storedFirmware());
    EXPECT_EQ(writesBefore + 1, unit().firmwareWrites());
}

// The edges written and the new image's revision are there after the unit
// is switched off and on again.
TEST_F(HeronFirmwareTest, EdgesAndRevisionSurviveARestart) {
    WriteFile(m_files.file("new.mcs"), plt470sim::buildFirmwareImage("3.05", 0x1000));
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        herontest::TypeInto(dialog, IDC_EDIT_LEADING_EDGE, "17");
        herontest::TypeInto(dialog, IDC_EDIT_SIDE_EDGE, "388");
        d.Click(dialog, IDC_APPLY);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(GetDlgItem(dialog, IDC_APPLY)); }));
        PickFile(d, dialog, m_files.file("new.mcs"));
        AnswerBox(d, kSuccessTitle);
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    ASSERT_TRUE(fixture().restart()) << fixture().error();
    const herontest::Shown shown = herontest::ShowAndCancel("heron_service_dialog_after_restart");
    EXPECT_EQ("17", shown.leading);
    EXPECT_EQ("388", shown.side);
    EXPECT_EQ("3.05", shown.revision);
}

}  // namespace
