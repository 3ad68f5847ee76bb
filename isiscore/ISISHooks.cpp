// CISIS: the dialog hooks of the driver module (the tag hooks: ISISTags.cpp).
#include <memory>
#include <new>

#include "ConfigText.h"
#include "CoreConfig.h"
#include "CorePaths.h"
#include "HelpCtrl.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "MessageDispatch.h"
#include "ProcessProbes.h"
#include "SDKDriverC.h"
#include "TagAccess.h"
#include "orv/InfoLogApi.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "SourceName.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {

using namespace orv::isis;

// The whole language identifier is compared: 1040 is 0x0410, Italian for Italy. Swiss Italian,
// 0x0810, does not match and keeps the normal layout.
constexpr WORD kItalian = 1040;
constexpr int kUnitControl = 1121;  // the area dialog's control for the TWAIN bridge
// Controls of the area dialog that an Italian text needs more room for.
constexpr int kShiftedControls[] = {1100, 1103, 1111, 1112, 1060};
constexpr int kShift = 10;
constexpr int kWidenedControl = 1133;
// AreaDialog_ok sends these to the feeder in this order and stops at the first one refused, so a
// tag placed later may not arrive.
constexpr WORD kAreaTags[] = {TAG_XPOSITION, TAG_YPOSITION, TAG_IMAGEWIDTH, TAG_IMAGELENGTH, TAG_RESUNIT};
constexpr LONG kPlaceFlatbed = 1;
constexpr UINT kHelpContext = 0x66;
constexpr int kMissingEntry = 127;  // ERROR_PROC_NOT_FOUND
constexpr const char* kStiDeviceSwitch = "/StiDevice:";
constexpr const char* kStiEventSwitch = "/StiEvent:";

// For log lines only: the handle is cut to 32 bits so that it fits the %x of the format.
unsigned WindowValue(HWND window) { return static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)); }

// Moves one control of the dialog by dx and widens it by dw (dialog client
// coordinates); false when the dialog has no such control.
bool MoveControl(HWND dialog, int id, int dx, int dw) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return false;
    RECT rect = {};
    GetWindowRect(control, &rect);
    // GetWindowRect answers in screen coordinates while MoveWindow wants a child's place in its
    // parent's client area. The rectangle is mapped as two points, its upper left and lower right
    // corners.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    // The right edge moves by dx + dw. A control from 50 to 90 goes to 60 to 100 with dx 10 and dw
    // 0, and to 49 to 99 with dx -1 and dw 10.
    MoveWindow(control, rect.left + dx, rect.top, rect.right - rect.left + dw, rect.bottom - rect.top, TRUE);
    return true;
}

// The shifts are relative to where the controls stand, so this may run only once per dialog
// window: a second run would move everything another 10 pixels.
void AdjustForItalian(HWND dialog) {
    for (int id : kShiftedControls) {
        // A missing control ends the adjustment: those before it in the list stay shifted, and the
        // widened control is left alone.
        if (!MoveControl(dialog, id, kShift, 0)) return;
    }
    MoveControl(dialog, kWidenedControl, -1, kShift);
}

}  // namespace

bool ShowsUnitControl(IOrvUICtrl* modelessUI) {
    if (!IsTwainBridgeLoaded() || modelessUI == nullptr) return false;
    IOrvUICtrlInformation* information = nullptr;
    // A UI object that does not offer this interface counts as setup-only, which keeps the control
    // hidden. A successful query hands over a reference, which is released below once the answer
    // has been read.
    if (FAILED(modelessUI->QueryInterface(IID_IOrvUICtrlInformation, reinterpret_cast<void**>(&information))) ||
        information == nullptr) {
        return false;
    }
    const BOOL setupOnly = information->IsSetupOnly();
    information->Release();
    return !setupOnly;
}

LONG STDMETHODCALLTYPE CISIS::AreaDialog_start(HWND dialog) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CISIS::AreaDialog_start(0x%x) start", WindowValue(dialog));
        if (m_adapter) {
            // The unit travels from the feeder to the kit here, so the dialog starts with the one
            // the feeder uses. AreaDialog_ok carries it back the other way together with the area.
            const LONG unit = DeviceGetLong(CTagTarget::Feeder(m_feeder), TAG_RESUNIT, 0, 0);
            m_adapter->DrvSend(PIX_TAG_SET_LONG, TAG_RESUNIT, unit);
        }
        if (HWND control = GetDlgItem(dialog, kUnitControl)) {
            const bool show = ShowsUnitControl(m_extendedDialogUI);
            ShowWindow(control, show ? SW_SHOW : SW_HIDE);
            // Hiding alone is not enough: a hidden control that is still enabled can be reached
            // through its keyboard mnemonic.
            EnableWindow(control, show ? TRUE : FALSE);
        }
        if (m_services && m_services->GetLanguageId() == kItalian) AdjustForItalian(dialog);
        LogTrace("CISIS::AreaDialog_start() end");
        return 0;
    });
}

LONG STDMETHODCALLTYPE CISIS::AreaDialog_ok(HWND dialog) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CISIS::AreaDialog_ok(0x%x) start", WindowValue(dialog));
        IOrvSDKDriverC* kit = m_adapter ? m_adapter->AsDriver() : nullptr;
        // With the flatbed as document place the feeder keeps its old area, and its margin is not
        // touched either.
        if (kit && DriverGetLong(kit, TAG_DOCUMENT_PLACE, 0) != kPlaceFlatbed) {
            const CTagTarget feeder = CTagTarget::Feeder(m_feeder);
            // The feeder adds its margin to whatever area it is given: parked at 0
            // while the area goes over, and put back whatever happens.
            const LONG margin = DeviceGetLong(feeder, TAG_MARGIN, 0, 0);
            // This result also opens the loop below: when the margin cannot be parked, no area tag
            // is sent. With a margin of 5 the feeder sees margin 0, the five area tags, then
            // margin 5.
            int result = DeviceSetLong(feeder, TAG_MARGIN, 0);
            for (WORD tag : kAreaTags) {
                if (result != 0) break;
                result = DeviceSetLong(feeder, tag, DriverGetLong(kit, tag, 0));
            }
            // A refused tag is only logged. The dialog still gets 0, and the tags sent before the
            // refusal stay in the feeder.
            if (result != 0) LogHandlerResult(result, ORV_SOURCE_NAME, __LINE__);
            DeviceSetLong(feeder, TAG_MARGIN, margin);
        }
        LogTrace("CISIS::AreaDialog_ok() end");
        return 0;
    });
}

// No tag is put back: the area goes to the feeder in AreaDialog_ok alone, and the unit that
// AreaDialog_start gave the kit stays.
LONG STDMETHODCALLTYPE CISIS::AreaDialog_cancel(HWND dialog) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CISIS::AreaDialog_cancel(0x%x) start", WindowValue(dialog));
        LogTrace("CISIS::AreaDialog_cancel() end");
        return 0;
    });
}

LONG STDMETHODCALLTYPE CISIS::AreaDialog_help(HWND window) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        // The old help object has to be gone before the next is built. The second reset alone
        // would construct the new one first and destroy the old one afterwards.
        m_help.reset();
        m_help.reset(new (std::nothrow) CHelpCtrl());
        if (m_help == nullptr) return isis::kOutOfMemory;
        // Without the services there is no help module or file name to show, and the call still
        // answers 0.
        if (m_services) {
            m_help->ShowHelp(window, m_services->GetHelpModule(), m_services->GetLanguageId(),
                             m_services->GetHelpFileName(), HELP_CONTEXT, kHelpContext);
        }
        return 0;
    });
}


LONG STDMETHODCALLTYPE CISIS::OrvInfoShowDialog(HWND window) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        // A copy of the logging library of its own: the settings dialog may
        // outlive nothing of the module's log.
        std::unique_ptr<CInfoLogDll> library(new (std::nothrow) CInfoLogDll());
        // A library that cannot be loaded is no error for the caller: the dialog just does not
        // appear. The holder lives until this call returns, so it must stay in place while the
        // dialog is shown.
        if (library == nullptr || library->load() != 0) return 0;
        LogTrace("OrvInfoShowDialog() start");

        infolog::ModuleRecord record = {};
        record.size = sizeof record;
        record.instance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CoreModule()));
        record.reserved = 0;
        record.owner = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
        const int registered =
            library->OrvInfoRegisterModuleA ? library->OrvInfoRegisterModuleA(&record) : kMissingEntry;
        // An export that is missing counts as error 127 and ends here. A module registered before
        // is accepted, which lets the dialog be opened more than once.
        if (registered != 0 && registered != infolog::kErrorAlreadyRegistered) {
            LogError("dll.OrvInfoRegisterModule() %d", registered);
            return isis::kOutOfMemory;
        }

        HMODULE helpModule = m_services ? m_services->GetHelpModule() : nullptr;
        const WORD language = m_services ? m_services->GetLanguageId() : 0;
        const int shown = library->OrvInfoShowDialog ? library->OrvInfoShowDialog(helpModule, window, language, 0)
                                                     : kMissingEntry;
        // Closing the dialog by cancel is a normal end and is not logged as an error. Whatever the
        // library answers, the caller gets 0.
        if (shown != 0 && shown != infolog::kErrorCancelled) LogError("dll.OrvInfoShowDialog() %d", shown);
        LogTrace("OrvInfoShowDialog() end %d", shown);
        return 0;
    });
}

LONG STDMETHODCALLTYPE CISIS::ConfigureDialog_start(HWND dialog) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("ConfigureDialog_start() start");
        const std::string commandLine = GetCommandLineA();
        // Windows puts both switches on the command line of an application it starts for a still
        // image event, so one of them alone does not close the dialog.
        if (ContainsNoCase(commandLine, kStiDeviceSwitch) && ContainsNoCase(commandLine, kStiEventSwitch)) {
            LogInfo("ConfigureDialog's been closed forcely becuase the application launched from sti event.");
            // Posted, not sent: the dialog handles the close from its message queue after this
            // hook has returned, not in the middle of its own start.
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        }
        if (CoreConfig().GetInt(kHideDeviceDialog) != 0) PostMessageA(dialog, WM_CLOSE, 0, 0);
        LogTrace("ConfigureDialog_start() end");
        return 0;
    });
}

}  // namespace orv::core
