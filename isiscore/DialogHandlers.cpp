// The settings dialogs that the settings UI library shows for the core: the
// modal settings dialog (0x120), the More dialog (0x123) and the area dialog
// (0x124). Each loads the UI library for the one dialog, hands it a dialog
// adapter and frees the library again.
#include <cstring>
#include <memory>
#include <new>

#include "ISIS.h"
#include "InfoLog.h"
#include "LibraryHolders.h"
#include "MessageHandlers.h"
#include "SDKDriverC.h"
#include "SDKDriverCForUI.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

namespace orv::core {

namespace {

constexpr UINT32 kShowParamBytes = 48;
constexpr int kNullBlock = -4408;

// The record of a modeless dialog's caller: its call-back at +16.
using RecordCallbackFn = int(ORV_STDCALL*)(void* record);
constexpr size_t kRecordCallbackOffset = 16;

int ModelessRecordCallback(ORVUISHOWPARAM* block) {
    auto* record = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(block->ui_flags));
    if (!record) return 0;
    RecordCallbackFn callback = nullptr;
    std::memcpy(&callback, record + kRecordCallbackOffset, sizeof callback);
    return callback ? callback(record) : 0;
}

// The dialog's settings are the tag objects' to apply; with none in this
// build, OK and Cancel differ only for a modeless dialog's caller.
int ORV_STDCALL OnUiOk(void*, ORVUISHOWPARAM* block) {
    if (!block) return kNullBlock;
    return block->modal ? 0 : ModelessRecordCallback(block);
}

int ORV_STDCALL OnUiCancel(void*, ORVUISHOWPARAM* block) {
    if (!block) return kNullBlock;
    return block->modal ? 0 : ModelessRecordCallback(block);
}

int ORV_STDCALL RefuseCallbackVersion() {
    MessageBoxA(nullptr, "don't use callback_version().", nullptr, MB_OK);
    return 0;
}

int MappedHresult(HRESULT hr) { return IsisErrorFromHresultCore(hr); }

enum class DialogKind { Settings, More, Area };

// Steps 3 to 8 of the dialog handlers.
int ShowDialog(CISIS* core, LONG p1, LONG p2, DialogKind kind) {
    CUICtrlDll library;
    const int32_t loaded = library.load();
    if (loaded < 0) return MappedHresult(loaded);
    IOrvUICtrl* ui = nullptr;
    HRESULT hr = library.CreateUICtrl(&ui);
    if (FAILED(hr) || !ui) return MappedHresult(FAILED(hr) ? hr : E_OUTOFMEMORY);
    auto* forUi = new (std::nothrow) CSDKDriverCForUI(static_cast<IOrvSDKDriverC2*>(core->GetDriver()), static_cast<IOrvSDKDriverCForUI*>(core));
    if (!forUi) {
        ui->Release();
        return isis::kOutOfMemory;
    }
    int rc = ui->Init(forUi);
    if (rc == 0) {
        if (kind == DialogKind::Area) {
            IOrvUICtrlEx* area = nullptr;
            hr = ui->QueryInterface(IID_IOrvUICtrlEx, reinterpret_cast<void**>(&area));
            if (FAILED(hr) || !area) {
                rc = MappedHresult(FAILED(hr) ? hr : E_NOINTERFACE);
            } else {
                rc = area->ShowAreaUI(reinterpret_cast<HWND>(static_cast<intptr_t>(p1)), p2);
                area->Release();
            }
        } else {
            ORVUISHOWPARAM block = {};
            block.size = kShowParamBytes;
            block.modal = 1;
            block.setup_only = 1;
            block.options = static_cast<UINT32>(p2);
            block.on_ok = OnUiOk;
            block.on_cancel = OnUiCancel;
            block.user_data = core;
            block.callback_version = RefuseCallbackVersion;
            block.parent = static_cast<UINT32>(p1);
            block.ui_flags = static_cast<UINT32>(p2);
            block.dialog_kind = kind == DialogKind::More ? 1 : 0;
            rc = ui->ShowUI(&block);
        }
        if (kind != DialogKind::More) core->ClearAreaPaintCallback();
        if (rc == 0) ui->UnInit();
    }
    if (rc != 0) LogError("error %d %s %d", rc, __FILE_NAME__, __LINE__);
    forUi->Release();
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
        return isis::kOutOfMemory;
    }
    core->ReleaseExtendedDialog();
    const int rc = ShowDialog(core, p1, p2, DialogKind::Settings);
    if (rc == 0) LogTrace("CISIS::OnDrvSetDialog end %d", rc);
    return rc;
}

/* PIX_DRV_SET_MORE with any second argument but 0x80000000: the More dialog */
ORV_MESSAGE_HANDLER(OnDrvSetMoreDialog) {
    *passOn = 0;
    if (!core->GetDriver()) return isis::kOutOfMemory;
    return ShowDialog(core, p1, p2, DialogKind::More);
}

/* PIX_DRV_AREA_DIALOG */
ORV_MESSAGE_HANDLER(OnDrvAreaDialog) {
    *passOn = 0;
    if (!core->GetDriver()) return isis::kOutOfMemory;
    return ShowDialog(core, p1, p2, DialogKind::Area);
}

}  // namespace orv::core
