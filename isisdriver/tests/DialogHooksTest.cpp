// PLT470.pxn's exported dialog hooks as the kit calls them: the real module
// through the runtime with the core double, its area dialog a real window
// under Xvfb driven by the dialog driver.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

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
    FreeLibrary(module);
}

constexpr int kLeftControl = 1140;  // the area dialog's SDKHScroll on XPosition

class DialogHooks : public DriverModule {};

// The area dialog: each SDKHScroll control is moved out of sight and covered
// by a trackbar of the dialog; moving the trackbar writes the tag, and OK
// keeps it. The held hooks reach the core's UI hook on the dialog's window.
TEST_F(DialogHooks, AreaDialogGetsTrackbarsThatWriteTheTags) {
    struct Case {
        int noUIHook;
        const char* hookCalls;  // the core double's record of the dialog's calls
    } cases[] = {
        {0, "UIHook AreaDialog_start\nUIHook AreaDialog_help\nUIHook AreaDialog_ok\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noUIHook ? "without UI hook" : "with UI hook");
        InstallAs(c.noUIHook ? "PXNDLGB" : "PXNDLGA", true);
        m_set("noUIHook", c.noUIHook);
        Start();
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_XPOSITION, 0), 0);
        const std::string before = Record();
        DialogDriver driver;
        int32_t answer = 1;
        RECT hidden{};
        int bars = 0, barsCovering = 0, moved = -1;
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
                         if (!c.noUIHook) d.Screenshot(dialog, "area_dialog_trackbars");
                         if (cover) moved = d.MoveTrackbar(cover, 40);
                         d.Click(dialog, 9);  // help
                         Sleep(300);
                         d.Click(dialog, IDOK);
                         d.WaitGone(dialog);
                     });
        EXPECT_EQ(answer, kOk);
        EXPECT_EQ(hidden.left, -1000);
        EXPECT_EQ(hidden.top, -1000);
        EXPECT_EQ(hidden.right - hidden.left, 10);
        EXPECT_EQ(bars, 4);  // one for each of the four SDKHScroll controls
        EXPECT_EQ(barsCovering, 4);
        EXPECT_EQ(moved, 40);
        int32_t left = -1;
        EXPECT_EQ(Send(PIX_TAG_GET_LONG, TAG_XPOSITION, Ptr(&left)), 0);
        EXPECT_EQ(left, 40);
        std::string calls;
        const std::string after = Record().substr(before.size());
        for (size_t at = 0; (at = after.find("UIHook ", at)) != std::string::npos;) {
            const size_t end = after.find('\n', at);
            calls += after.substr(at, end - at + 1);
            at = end;
        }
        EXPECT_EQ(calls, c.hookCalls);
        End();
        m_driver = {};
        FreeLibrary(m_double);
        m_double = nullptr;
    }
}

}  // namespace
