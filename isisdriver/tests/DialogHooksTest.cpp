// PLT470.pxn's exported dialog hooks as the kit calls them: the real module
// through the runtime with the core double, its area dialog a real window
// under Xvfb driven by the dialog driver.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "DriverModuleHarness.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using namespace orv;
using namespace orv::isis;
using orvtest::DialogDriver;
using orvtest::Ptr;
using namespace pxntest;

namespace {

// The hooks the kit looks up, by their exact export names.
TEST(DialogHookExports, CarryTheKitsNames) {
    HMODULE module = LoadLibraryExA((WindowsFolder() + "PLT470.pxn").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr);
    const char* names[] = {"_ABOUTDIALOG_start@8",     "_ABOUTDIALOG_exit@8",      "_ABOUTDIALOG_exitcancel@8",
                           "_AREADIALOG_start@8",      "_AREADIALOG_exit@8",       "_AREADIALOG_exitcancel@8",
                           "_PAGESIZEDIALOG_start@8",  "_PAGESIZEDIALOG_exit@8",   "_PAGESIZEDIALOG_exitcancel@8",
                           "_CONFIGUREDIALOG_start@8", "_CONFIGUREDIALOG_exit@8",  "_CONFIGUREDIALOG_exitcancel@8",
                           "OrvSDKRunScannerUtility",  "OrvAreaHelpFunc"};
    for (const char* name : names) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(module, "AREADIALOG_start"), nullptr);
    // The export table holds these and the entry, and nothing else (no second
    // spelling of a hook, as a linker adds without the aliases).
    auto* base = reinterpret_cast<const BYTE*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    auto* nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::vector<std::string> table;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) table.push_back(reinterpret_cast<const char*>(base + nameOffsets[i]));
    std::vector<std::string> expected(std::begin(names), std::end(names));
    expected.push_back("PixMain");
    std::sort(expected.begin(), expected.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, expected);
    FreeLibrary(module);
}

constexpr int kLeftControl = 1140;  // the area dialog's SDKHScroll on XPosition
constexpr int kPageSizeList = 1134; // its page-size list, on PageSizeUI
constexpr int kWidthControl = 1142; // its SDKHScroll on ImageWidth
constexpr int kLengthControl = 1143; // and on ImageLength
constexpr int32_t kA4Width = 2480, kA4Length = 3507;  // A4 at 300 dpi, whole pixels

// The lines of the core double's record that begin with `prefix`, each with its line end.
std::string RecordLines(const std::string& record, const std::string& prefix) {
    std::string lines;
    for (size_t at = 0; (at = record.find(prefix, at)) != std::string::npos;) {
        const size_t end = record.find('\n', at);
        lines += record.substr(at, end - at + 1);
        at = end;
    }
    return lines;
}

class DialogHooks : public DriverModule {};

// The area dialog: each SDKHScroll control is moved out of sight and covered
// by a trackbar of the dialog; moving the trackbar writes the tag, and OK
// keeps it. The held hooks reach the core's UI hook on the dialog's window.
// Without a held UI hook (the driver not started, or its start refused for
// want of the hook) the held hooks call nothing and answer 0, and the
// trackbars come all the same.
TEST_F(DialogHooks, AreaDialogGetsTrackbarsThatWriteTheTags) {
    enum Begin { kStarted, kNotStarted, kStartRefused };
    struct Case {
        const char* what;
        const char* name;
        Begin start;
        const char* hookCalls;  // the core double's record of the dialog's calls
    } cases[] = {
        {"started", "PXNDLGA", kStarted, "UIHook AreaDialog_start\nUIHook AreaDialog_help\nUIHook AreaDialog_ok\n"},
        {"not started", "PXNDLGB", kNotStarted, ""},
        {"start refused", "PXNDLGC", kStartRefused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallAs(c.name, true);
        m_set("noUIHook", c.start == kStartRefused);
        // The core's page sizes, which the dialog's list (PageSizeUI) shows and
        // whose largest sides bound the area, each side in inches as the core
        // packs it (denominator << 16 | numerator): Letter 8.5 by 11, A4 8.27
        // by 11.69 (the current one), Legal 8.5 by 14.
        for (const char* list : {"GetPageSizeEnum", "GetPageSizeEnum2", "GetPageSizeList"})
            Export<CoreDoubleSetTextFn>(m_double, "CoreDoubleSetText")(
                list, "Letter:131089:65547,A4:6554427:6554769*,Legal:131089:65550");
        if (c.start == kStarted) {
            Start();
        } else {
            Load();
            ASSERT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
            if (c.start == kStartRefused) {
                EXPECT_NE(Send(PIX_DRV_SDRIVER, 0, 0), 0);
            }
        }
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_XPOSITION, 0), 0);
        // The area of the current page size, A4 at the driver's 300 dpi.
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_IMAGEWIDTH, kA4Width), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_IMAGELENGTH, kA4Length), 0);
        const LogWatch log;
        const std::string before = Record();
        DialogDriver driver;
        int32_t answer = 1;
        RECT hidden{};
        int bars = 0, barsCovering = 0, moved = -1;
        std::vector<std::string> sizes;
        std::string size;
        std::vector<int> area;  // width and length trackbars: position and maximum
        driver.Drive([&] { answer = Send(PIX_DRV_AREA_DIALOG, 0, 0); },
                     [&](DialogDriver& d) {
                         HWND dialog = d.WaitWindow("Scan Area");
                         if (!dialog) return;
                         HWND left = DialogDriver::Item(dialog, kLeftControl);
                         hidden = DialogDriver::Place(left);
                         HWND cover = static_cast<HWND>(GetPropA(left, "SliderWindows"));
                         for (int n = 0; HWND bar = DialogDriver::ChildOfClass(dialog, TRACKBAR_CLASSA, n); ++n) {
                             if (GetParent(bar) != dialog) continue;
                             ++bars;
                             if (GetPropA(bar, "SliderPixel")) ++barsCovering;
                         }
                         sizes = DialogDriver::ListItems(DialogDriver::Item(dialog, kPageSizeList));
                         size = DialogDriver::Text(DialogDriver::Item(dialog, kPageSizeList));
                         for (int id : {kWidthControl, kLengthControl}) {
                             HWND bar = static_cast<HWND>(GetPropA(DialogDriver::Item(dialog, id), "SliderWindows"));
                             area.push_back(static_cast<int>(SendMessageA(bar, TBM_GETPOS, 0, 0)));
                             area.push_back(static_cast<int>(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0)));
                         }
                         if (c.start == kStarted) d.Screenshot(dialog, "area_dialog_trackbars");
                         if (cover) moved = d.MoveTrackbar(cover, 40);
                         // Help, then OK: both clicks are posted to the dialog's
                         // thread, which handles them in turn (help's hook returns first).
                         d.Click(dialog, 9);
                         d.Click(dialog, IDOK);
                         d.WaitGone(dialog);
                     });
        EXPECT_EQ(answer, kOk);
        EXPECT_EQ(hidden.left, -1000);
        EXPECT_EQ(hidden.top, -1000);
        EXPECT_EQ(hidden.right - hidden.left, 10);
        if (c.start == kStarted) {
            EXPECT_EQ(sizes, (std::vector<std::string>{"Letter", "A4", "Legal"}));
            EXPECT_EQ(size, "A4");
            // A4 within the largest page, 8.5 by 14 inches at 300 dpi.
            EXPECT_EQ(area, (std::vector<int>{kA4Width, 2550, kA4Length, 4200}));
        }
        EXPECT_EQ(bars, 4);  // one for each of the four SDKHScroll controls
        EXPECT_EQ(barsCovering, 4);
        EXPECT_EQ(moved, 40);
        int32_t left = -1;
        EXPECT_EQ(Send(PIX_TAG_GET_LONG, TAG_XPOSITION, Ptr(&left)), 0);
        EXPECT_EQ(left, 40);
        EXPECT_EQ(RecordLines(Record().substr(before.size()), "UIHook "), c.hookCalls);
        const std::string lines = log.Since();
        for (const char* line : {"AREADIALOG_start() start", "AREADIALOG_start() end", "OrvAreaHelpFunc() start",
                                 "AREADIALOG_exit() start", "AREADIALOG_exit() end"})
            EXPECT_NE(lines.find(Line(1, line)), std::string::npos) << line;
        End();
        m_driver = {};
        FreeLibrary(m_double);
        m_double = nullptr;
    }
}

// The page-size dialog, opened from the configure dialog's "Page sizes...",
// runs the module's held page-size hooks: start with the dialog's window,
// then ok or cancel as it closes, each noted by the core.
TEST_F(DialogHooks, ThePageSizeDialogRunsItsHooks) {
    constexpr int kPageSizesButton = 1208;
    InstallAs("PXNDLGP", true);
    Start();
    const LogWatch log;
    const std::string before = Record();
    for (int closing : {IDOK, IDCANCEL}) {
        DialogDriver driver;
        int32_t answer = 1;
        driver.Drive([&] { answer = Send(PIX_DRV_CONFIGURE, 0, 0); },
                     [&](DialogDriver& d) {
                         HWND configure = d.WaitWindow("Configure");
                         if (!configure) return;
                         d.Click(configure, kPageSizesButton);
                         if (HWND sizes = d.WaitWindow("Page Size")) {
                             d.Click(sizes, closing);
                             d.WaitGone(sizes);
                         }
                         d.Click(configure, IDOK);
                         d.WaitGone(configure);
                     });
        EXPECT_EQ(answer, kOk);
    }
    EXPECT_EQ(RecordLines(Record().substr(before.size()), "UIHook PageSize"),
              "UIHook PageSizeDialog_start\nUIHook PageSizeDialog_ok\n"
              "UIHook PageSizeDialog_start\nUIHook PageSizeDialog_cancel\n");
    const std::string lines = log.Since();
    for (const char* line : {"PAGESIZEDIALOG_start() start", "PAGESIZEDIALOG_start() end"})
        EXPECT_NE(lines.find(Line(1, line)), std::string::npos) << line;
    End();
    m_driver = {};
    FreeLibrary(m_double);
    m_double = nullptr;
}

// The fresh hooks ask the core for its UI hook at each call. Without a core
// they do nothing; a refused query is logged (at the error level for the About
// box's hooks, as a trace line for the others) and answered 0. The dialogs
// open and close all the same.
TEST_F(DialogHooks, FreshHooksWithoutCoreOrWithTheQueryRefused) {
    struct Case {
        const char* what;
        const char* name;
        bool withCore;
        int errorLines;  // "error 0x80004002" at the error level
        int traceLines;  // ... as trace lines
    } cases[] = {
        {"no core", "PXNDLGN", false, 0, 0},
        // About: start twice, exit, exitcancel; configure the same, and the log settings button.
        {"query refused", "PXNDLGQ", true, 4, 5},
    };
    struct Dialog {
        uint16_t msg;
        const char* title;
        int button;  // pressed first (0: none)
        int closing;
    } dialogs[] = {
        {PIX_DRV_ABOUT, "About", 1073, IDOK},
        {PIX_DRV_ABOUT, "About", 0, IDCANCEL},
        {PIX_DRV_CONFIGURE, "Configure", 0, IDOK},
        {PIX_DRV_CONFIGURE, "Configure", 0, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallAs(c.name, c.withCore);
        Load();
        ASSERT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
        if (c.withCore) {
            ASSERT_EQ(Send(PIX_DRV_SDRIVER, 0, 0), 0);
            m_set("noUIHook", 1);  // from now on the core refuses the UI hook
        }
        const std::string before = Record();
        const LogWatch log;
        for (const Dialog& dialog : dialogs) {
            SCOPED_TRACE(dialog.title + std::string(dialog.closing == IDOK ? " OK" : " Cancel"));
            DialogDriver driver;
            int32_t answer = 1;
            bool shown = false;
            driver.Drive([&] { answer = Send(dialog.msg, 0, 0); },
                         [&](DialogDriver& d) {
                             HWND window = d.WaitWindow(dialog.title);
                             if (!window) return;
                             shown = true;
                             // Posted like the closing click after it, so handled first.
                             if (dialog.button) d.Click(window, dialog.button);
                             // The About box has no Cancel button: closing its window cancels.
                             if (DialogDriver::Item(window, dialog.closing)) d.Click(window, dialog.closing);
                             else PostMessageA(window, WM_CLOSE, 0, 0);
                             d.WaitGone(window);
                         });
            EXPECT_TRUE(shown);
            EXPECT_EQ(answer, kOk);
        }
        EXPECT_EQ(Record().substr(before.size()).find("UIHook "), std::string::npos) << Record();
        const std::string lines = log.Since();
        auto count = [&](const std::string& what) {
            int n = 0;
            for (size_t at = 0; (at = lines.find(what, at)) != std::string::npos; at += what.size()) ++n;
            return n;
        };
        EXPECT_EQ(count(Line(3, "error 0x80004002 ")), c.errorLines) << lines;
        EXPECT_EQ(count(Line(1, "error 0x80004002 ")), c.traceLines) << lines;
        EXPECT_EQ(count(Line(1, "ABOUTDIALOG_start start")), 2) << lines;
        EXPECT_EQ(count(Line(1, "ABOUTDIALOG_exitcancel() end")), 1) << lines;
        EXPECT_EQ(count(Line(1, "CONFIGUREDIALOG_exit end")), 1) << lines;
        End();
        m_driver = {};
        if (m_double) FreeLibrary(m_double);
        m_double = nullptr;
    }
}

// The core's registry switch "NotUseQuarnel" (read once per process by each
// core) sends every message to the kit: the settings message then opens the
// kit's own settings dialog instead of the core's. Each case has a core copy
// of its own, so that each reads the switch afresh.
TEST_F(DialogHooks, UnderNotUseQuarnelTheSettingsMessageOpensTheKitsDialog) {
    constexpr const char* kSwitchKey = "SOFTWARE\\Norvi Electronics Inc.\\Norvi Scanner Driver";
    struct Case {
        const char* what;
        const char* name;
        bool switchOn;
        int closing;     // the kit dialog's closing button (0: no kit dialog expected)
        int32_t answer;  // 1: any error
    } cases[] = {
        {"switch on, OK", "PXNQUARNA", true, IDOK, kOk},
        {"switch on, Cancel", "PXNQUARNB", true, IDCANCEL, kCancelled},
        // The core's own handler answers: without a settings UI library, an error.
        {"switch off", "PXNQUARNC", false, 0, 1},
    };
    const std::string profile = WindowsFolder() + "setscan.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallAs(c.name, false);
        const std::string folder = kInstallFolder + m_name;
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA((kInstallFolder + std::string("PLT470\\magpie.dll")).c_str(), CorePath().c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((kInstallFolder + std::string("PLT470\\PFS.ini")).c_str(), (folder + "\\PFS.ini").c_str(), FALSE));
        WritePrivateProfileStringA(m_name.c_str(), "Simulation", "1", profile.c_str());
        const DWORD on = 1;
        if (c.switchOn) {
            ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kSwitchKey, "NotUseQuarnel", REG_DWORD, &on, sizeof on), ERROR_SUCCESS);
        } else {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kSwitchKey, "NotUseQuarnel");
        }
        Load();
        ASSERT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
        DialogDriver driver;
        int32_t answer = 1;
        bool kitDialog = false;
        std::atomic<bool> answered{false};
        driver.Drive([&] {
                         answer = Send(PIX_DRV_SET_DIALOG, 0, 0);
                         answered = true;
                     },
                     [&](DialogDriver& d) {
                         if (!c.closing) {
                             // Nothing of the kit's may show: look for a while, close it if it does.
                             // The kit's dialog is modal: once the message is answered (and
                             // looked for once more after that) none can show any more.
                             for (int i = 0; i < 40 && !kitDialog; ++i, Sleep(50)) {
                                 const bool wasAnswered = answered;
                                 if (HWND dialog = d.FindWindowNow("Scanner Settings")) {
                                     kitDialog = true;
                                     d.Click(dialog, IDCANCEL);
                                 }
                                 if (wasAnswered) break;
                             }
                             return;
                         }
                         HWND dialog = d.WaitWindow("Scanner Settings");
                         if (!dialog) return;
                         kitDialog = true;
                         d.Click(dialog, c.closing);
                         d.WaitGone(dialog);
                     });
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kSwitchKey, "NotUseQuarnel");
        EXPECT_EQ(kitDialog, c.closing != 0);
        if (c.answer == 1) {
            EXPECT_NE(answer, kOk);
        } else {
            EXPECT_EQ(answer, c.answer);
        }
        End();
        m_driver = {};
        DeleteFileA((folder + "\\PFS.ini").c_str());
        WritePrivateProfileStringA(m_name.c_str(), nullptr, nullptr, profile.c_str());
        if (&c != &cases[std::size(cases) - 1]) {  // the last case is the fixture's to clear
            DeleteFileA((orvtest::ProgramFolder() + m_name + ".pxn").c_str());
            DeleteFileA(CorePath().c_str());
            RemoveDirectoryA(folder.c_str());
        }
    }
}

}  // namespace
