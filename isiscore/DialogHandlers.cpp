// The settings dialogs that the settings UI library shows for the core: the
// modal settings dialog (0x120), the More dialog (0x123), the area dialog
// (0x124) and the modeless settings dialog (0x125); and the host scanner's own
// settings dialog (0x123 with 0x80000000), which the feeder shows.
#include <cstring>
#include <memory>
#include <new>

#include "CheckDrvButton.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "LibraryHolders.h"
#include "MessageHandlers.h"
#include "ProcessProbes.h"
#include "SDKDriverC.h"
#include "SDKDriverCForUI.h"
#include "ScannerInformation.h"
#include "TagAccess.h"
#include "TagCtrl.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "SourceName.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr UINT32 kShowParamBytes = 48;
constexpr int kNullBlock = -4408;
constexpr UINT32 kBridgeOptions = 0xA;  // added to a modeless dialog's options under the TWAIN bridge

// The record of a modeless dialog's caller (PIX_DRV_EXTENDED_DIALOG's second
// argument): the dialog window, setup-only, options, confirm, cancel.
using RecordCallbackFn = int(ORV_STDCALL*)(void* record);
// Shared with the caller byte for byte. Three fields of 4 bytes put on_confirm at 12, and a 4-byte
// pointer puts on_cancel at 16, so the asserts below hold only in a 32-bit build.
struct ExtendedDialogRecord {
    UINT32 dialog_window;
    UINT32 setup_only;
    UINT32 options;
    RecordCallbackFn on_confirm;
    RecordCallbackFn on_cancel;
};
static_assert(offsetof(ExtendedDialogRecord, on_confirm) == 12, "confirm is the fourth field");
static_assert(offsetof(ExtendedDialogRecord, on_cancel) == 16, "cancel is the fifth field");

// ui_flags holds the record's address only for a modeless dialog; for a modal one it holds the
// caller's options. Test block->modal before calling this.
ExtendedDialogRecord* RecordOf(const ORVUISHOWPARAM* block) {
    return reinterpret_cast<ExtendedDialogRecord*>(static_cast<uintptr_t>(block->ui_flags));
}

// A caller's function that is missing is not called: the answer is 0.
int CallRecord(ExtendedDialogRecord* record, bool confirm) {
    if (record == nullptr) return 0;
    RecordCallbackFn callback = confirm ? record->on_confirm : record->on_cancel;
    return callback ? callback(record) : 0;
}

// Used after a confirmed dialog, and both before and after the host scanner's own dialog.
void RunSwitches(CISIS* core) {
    LogTrace("CISIS::Switch() start");
    core->Switch_BatchSep();
    core->Switch_Margin(CISIS::kSwitchAfterDialog);
    LogTrace("CISIS::Switch() end");
}

// The values the dialog set on the feeder reach the kit's tag store.
void CopyFeederValues(CISIS* core) {
    // The feeder is the source here: each tag object fetches its own value.
    for (CTagCtrl* tag : core->TagList()) tag->CopyFeederValue();
}

// The order matters: the copy sees the feeder as the switches left it, and the caller's confirm
// function runs last, when the kit already has the new values. A modal dialog has no record, so
// its answer is 0.
int ORV_STDCALL OnUiOk(void* userData, ORVUISHOWPARAM* block) {
    if (!block) return kNullBlock;
    auto* core = static_cast<CISIS*>(userData);
    if (core) {
        RunSwitches(core);
        CopyFeederValues(core);
    }
    return block->modal ? 0 : CallRecord(RecordOf(block), true);
}

// Nothing is copied to the kit on cancel; only a modeless dialog's caller is told, through its
// record.
int ORV_STDCALL OnUiCancel(void*, ORVUISHOWPARAM* block) {
    if (!block) return kNullBlock;
    return block->modal ? 0 : CallRecord(RecordOf(block), false);
}

// Fills the callback_version slot, so that a call through it shows a message and answers 0 instead
// of going through a null pointer.
int ORV_STDCALL RefuseCallbackVersion() {
    MessageBoxA(nullptr, "don't use callback_version().", "error", MB_OK);
    return 0;
}

int MappedHresult(HRESULT hr) { return IsisErrorFromHresultCore(hr); }

// Fields not set here start at 0, and the caller adds modal, options and ui_flags before ShowUI.
// user_data is what OnUiOk gets back as the core.
ORVUISHOWPARAM MakeBlock(CISIS* core, LONG parent) {
    ORVUISHOWPARAM block = {};
    block.size = kShowParamBytes;
    block.on_ok = OnUiOk;
    block.on_cancel = OnUiCancel;
    block.user_data = core;
    block.callback_version = RefuseCallbackVersion;
    block.parent = static_cast<UINT32>(parent);
    return block;
}

// The dialog adapter over the core's driver adapter, handed to Init.
int InitUi(CISIS* core, IOrvUICtrl* ui, CSDKDriverCForUI** forUi) {
    *forUi = new (std::nothrow)
        CSDKDriverCForUI(static_cast<IOrvSDKDriverC2*>(core->GetDriver()), static_cast<IOrvSDKDriverCForUI*>(core));
    if (*forUi == nullptr) return kOutOfMemory;
    const int rc = ui->Init(*forUi);
    if (rc != 0) LogError("error %d %s %d", rc, ORV_SOURCE_NAME, __LINE__);
    return rc;
}

enum class DialogKind { Settings, More, Area };

// Steps 3 to 8 of the modal dialog handlers.
int ShowDialog(CISIS* core, LONG p1, LONG p2, DialogKind kind) {
    // Declared before the interface pointers and local to the call, so the library holder is
    // destroyed only after the releases at the end.
    CUICtrlDll library;
    const int32_t loaded = library.load();
    if (loaded < 0) return MappedHresult(loaded);
    IOrvUICtrl* ui = nullptr;
    HRESULT hr = library.CreateUICtrl(&ui);
    // A success code without an object counts as out of memory, so ui is never null below.
    if (FAILED(hr) || !ui) return MappedHresult(FAILED(hr) ? hr : E_OUTOFMEMORY);
    CSDKDriverCForUI* forUi = nullptr;
    int rc = InitUi(core, ui, &forUi);
    if (rc == 0) {
        if (kind == DialogKind::Area) {
            IOrvUICtrlEx* area = nullptr;
            // The area dialog is reached through a second interface and gets the window and p2
            // directly. No block is made for it, so OnUiOk and OnUiCancel are not handed over
            // here.
            hr = ui->QueryInterface(IID_IOrvUICtrlEx, reinterpret_cast<void**>(&area));
            if (FAILED(hr) || !area) {
                rc = MappedHresult(FAILED(hr) ? hr : E_NOINTERFACE);
            } else {
                rc = area->ShowAreaUI(reinterpret_cast<HWND>(static_cast<intptr_t>(p1)), p2);
                area->Release();
            }
        } else {
            ORVUISHOWPARAM block = MakeBlock(core, p1);
            // This mark keeps both callbacks from taking ui_flags, here plain options, for a
            // record's address.
            block.modal = 1;
            block.setup_only = 1;
            block.options = static_cast<UINT32>(p2);
            block.ui_flags = static_cast<UINT32>(p2);
            block.dialog_kind = kind == DialogKind::More ? 1 : 0;
            rc = ui->ShowUI(&block);
        }
        // Cleared after a failed or cancelled dialog as well; the More dialog leaves the callback
        // in place.
        if (kind != DialogKind::More) core->ClearAreaPaintCallback();
        // A dialog that failed (the user's cancel too) is released without UnInit.
        if (rc == 0) ui->UnInit();
    }
    if (rc != 0) LogError("error %d %s %d", rc, ORV_SOURCE_NAME, __LINE__);
    // Reached after a failed InitUi too, when forUi may be null; ui is valid on every path to
    // here.
    if (forUi) forUi->Release();
    ui->Release();
    return rc;
}

}  // namespace

/* PIX_DRV_SET_DIALOG: the modal settings dialog */
ORV_MESSAGE_HANDLER(OnDrvSetDialog) {
    LogTrace("CISIS::OnDrvSetDialog start");
    *passOn = 0;
    if (!core->GetDriver()) {
        LogError("out of memory");
        return kOutOfMemory;
    }
    // A modeless dialog that OnDrvExtendedDialog left with the core goes first; the More and area
    // handlers do not do this.
    core->ReleaseExtendedDialog();
    const int rc = ShowDialog(core, p1, p2, DialogKind::Settings);
    if (rc == 0) LogTrace("CISIS::OnDrvSetDialog end %d", rc);
    return rc;
}

/* PIX_DRV_SET_MORE with any second argument but 0x80000000: the More dialog */
ORV_MESSAGE_HANDLER(OnDrvSetMoreDialog) {
    *passOn = 0;
    if (!core->GetDriver()) return kOutOfMemory;
    return ShowDialog(core, p1, p2, DialogKind::More);
}

/* PIX_DRV_AREA_DIALOG */
ORV_MESSAGE_HANDLER(OnDrvAreaDialog) {
    *passOn = 0;
    if (!core->GetDriver()) return kOutOfMemory;
    return ShowDialog(core, p1, p2, DialogKind::Area);
}

/* PIX_DRV_EXTENDED_DIALOG: the modeless settings dialog; its UI object stays
   with the core while the dialog is open. */
ORV_MESSAGE_HANDLER(OnDrvExtendedDialog) {
    *passOn = 0;
    auto* record = reinterpret_cast<ExtendedDialogRecord*>(static_cast<intptr_t>(p2));
    // The dialog window goes into the record: without one nothing is shown.
    if (record == nullptr) return kBadArgument;
    // The core's own library holder is used, not a local one as in ShowDialog, because the dialog
    // stays open after this handler returns.
    CUICtrlDll* library = core->UiLibrary();
    if (library == nullptr || !core->GetDriver()) {
        LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
        return kOutOfMemory;
    }
    // The core keeps one modeless dialog, so the earlier one goes before the new one is created.
    core->ReleaseExtendedDialog();
    IOrvUICtrl* ui = nullptr;
    const HRESULT hr = library->CreateUICtrl(&ui);
    if (FAILED(hr) || !ui) return MappedHresult(FAILED(hr) ? hr : E_OUTOFMEMORY);
    // From here on the core holds ui, also when Init or ShowUI fails; that is why no path below
    // releases it.
    core->KeepExtendedDialog(ui);

    CSDKDriverCForUI* forUi = nullptr;
    int rc = InitUi(core, ui, &forUi);
    if (rc == 0) {
        ORVUISHOWPARAM block = MakeBlock(core, p1);
        block.modal = 0;
        block.setup_only = record->setup_only;
        // 0xA sets bits 1 and 3: under the bridge, options of 0x1 become 0xB, while the record
        // itself keeps 0x1.
        block.options = record->options | (IsTwainBridgeLoaded() ? kBridgeOptions : 0);
        // The record's address travels in the block so that RecordOf finds it on OK or cancel. The
        // caller's record must therefore live as long as the dialog.
        block.ui_flags = static_cast<UINT32>(p2);
        block.dialog_kind = 0;
        rc = ui->ShowUI(&block);
        // The caller gets the window only on success; otherwise the field keeps what it held.
        if (rc == 0) record->dialog_window = block.dialog_window;
    }
    if (rc != 0) LogError("error %d %s %d", rc, ORV_SOURCE_NAME, __LINE__);
    if (forUi) forUi->Release();
    return rc;
}

/* PIX_DRV_SET_MORE with 0x80000000: the host scanner's own settings dialog.
   The feeder's answer is the answer; afterwards the kit takes over what the
   user chose there. */
ORV_MESSAGE_HANDLER(OnDrvSetMoreFeeder) {
    *passOn = 0;
    RunSwitches(core);
    IOrvHopper* feederObject = core->GetFeeder();
    const CTagTarget feeder = CTagTarget::Feeder(feederObject);
    const CTagTarget kit = CTagTarget::Driver(core->GetDriver() ? core->GetDriver()->AsDriver() : nullptr);

    // The host scanner's dialog opens with the kit's manual feed value; the way back follows after
    // the dialog.
    DeviceSetLong(feeder, TAG_MANUALFEED, DeviceGetLong(kit, TAG_INTERNAL_MANUALFEED, 0, 0));
    DeviceSetLong(feeder, TAG_USER134, 0);
    // Read before the dialog, so that a change made there can be told from a value that was
    // already set.
    const LONG orientation = DeviceGetLong(feeder, TAG_DATAORIENTATION, 0, 0);

    // Stays the answer when there is no feeder to show a dialog.
    int answer = kBadArgument;
    {
        // The inner scope ends the watch as soon as the dialog call returns, before any value is
        // taken over. Without the bridge it is never started, and its destructor has nothing to
        // wait for.
        CCheckDrvButton watcher;
        if (IsTwainBridgeLoaded()) {
            COrvScannerInformation* information = core->ScannerInformation();
            const std::string displayName = information ? information->NameOnNone() : std::string();
            watcher.Start(static_cast<IOrvSDKDriverC2*>(core->GetDriver()), displayName.c_str());
        }
        if (feederObject) answer = feederObject->DrvSend(msg, p1, p2);
    }

    // The feeder's answer is not tested first: its values are taken over whatever it says.
    CopyFeederValues(core);

    const LONG newOrientation = DeviceGetLong(feeder, TAG_DATAORIENTATION, 0, 0);
    if (newOrientation != orientation) DeviceSetLong(kit, TAG_DATAORIENTATION, newOrientation);

    constexpr LONG kPlaceFeeder = 2;
    constexpr LONG kManualFeedPanel = 3;  // the host's panel start
    constexpr LONG kPanelScanning = 2;    // tag 2140: wait for a button
    const LONG manualFeed = DeviceGetLong(feeder, TAG_MANUALFEED, 0, 0);
    const LONG place = DeviceGetLong(kit, TAG_DOCUMENT_PLACE, 0, 0);
    // The kit keeps the choice before the feeder's value is cleared below. With place 2 and value
    // 3, both sides stay at 3. With another place, 3 becomes 2 in the kit and 0 on the feeder, and
    // 1 stays 1 in the kit and becomes 0 on the feeder.
    DeviceSetLong(kit, TAG_INTERNAL_MANUALFEED, manualFeed);
    if (place != kPlaceFeeder) {
        if (manualFeed == kManualFeedPanel) DeviceSetLong(kit, TAG_INTERNAL_MANUALFEED, kPanelScanning);
        DeviceSetLong(feeder, TAG_MANUALFEED, 0);
    }

    if (!IsModuleLoaded("KelvoCore.dll")) {
        // Saved because the feeder is set to 3 samples of 8 bits before page type detection is
        // read. If detection is on, the kit follows and the feeder stays so. If it is off, a
        // feeder that had 1 and 1 gets them back and the kit is left alone.
        const LONG samples = DeviceGetLong(feeder, TAG_SAMPLESPERPIXEL, 0, 0);
        const LONG bits = DeviceGetLong(feeder, TAG_BITSPERSAMPLE, 0, 0);
        DeviceSetLong(feeder, TAG_SAMPLESPERPIXEL, 3);
        DeviceSetLong(feeder, TAG_BITSPERSAMPLE, 8);
        if (DeviceGetLong(feeder, TAG_DETECTPAGETYPE, 0, 0) != 0) {
            DeviceSetLong(kit, TAG_SAMPLESPERPIXEL, 3);
            DeviceSetLong(kit, TAG_BITSPERSAMPLE, 8);
        } else {
            DeviceSetLong(feeder, TAG_SAMPLESPERPIXEL, samples);
            DeviceSetLong(feeder, TAG_BITSPERSAMPLE, bits);
        }
    }

    const LONG deskew = DeviceGetLong(feeder, TAG_FILTER_DESKEW, 0, 0);
    if (deskew != 0) {
        const LONG margin = DeviceGetLong(feeder, TAG_MARGIN, 0, 0);
        // Only a margin of 1 is switched off and later restored; another value stays untouched
        // throughout.
        if (margin == 1) DeviceSetLong(feeder, TAG_MARGIN, 0);
        // Deskew is off while the area is set. The positions go to 0 first, so the largest width
        // and length are asked for with the area at the origin, on the feeder and then on the kit.
        DeviceSetLong(feeder, TAG_FILTER_DESKEW, 0);
        DeviceSetLong(feeder, TAG_XPOSITION, 0);
        DeviceSetLong(feeder, TAG_YPOSITION, 0);
        DeviceSetLong(feeder, TAG_IMAGEWIDTH, DeviceGetLargest(feeder, TAG_IMAGEWIDTH));
        DeviceSetLong(feeder, TAG_IMAGELENGTH, DeviceGetLargest(feeder, TAG_IMAGELENGTH));
        DeviceSetLong(kit, TAG_XPOSITION, 0);
        DeviceSetLong(kit, TAG_YPOSITION, 0);
        DeviceSetLong(kit, TAG_IMAGEWIDTH, DeviceGetLargest(kit, TAG_IMAGEWIDTH));
        DeviceSetLong(kit, TAG_IMAGELENGTH, DeviceGetLargest(kit, TAG_IMAGELENGTH));
        // Deskew comes back with its saved value only when both areas are set, and the margin
        // follows it.
        DeviceSetLong(feeder, TAG_FILTER_DESKEW, deskew);
        if (margin == 1) DeviceSetLong(feeder, TAG_MARGIN, margin);
    }

    constexpr LONG kAutoResolutionDpi = 300;
    // With automatic resolution on, a feeder at 200/1 gets 300/1 on both axes, and so does the
    // kit; at 300/1 nothing is written.
    if (DeviceGetLong(feeder, TAG_AUTO_RESOLUTION, 0, 0) != 0 &&
        DeviceGetRational(feeder, TAG_XRESOLUTION, {0, 1}).numerator != kAutoResolutionDpi) {
        const Rational dpi{kAutoResolutionDpi, 1};
        for (const CTagTarget* side : {&feeder, &kit}) {
            DeviceSetRational(*side, TAG_XRESOLUTION, dpi);
            DeviceSetRational(*side, TAG_YRESOLUTION, dpi);
        }
    }

    // Run once more because the steps above changed feeder and kit values since the first run.
    RunSwitches(core);
    return answer;
}

}  // namespace orv::core
