// Recording double of the settings UI library (built under both names the
// core may be told: magpieUI.dll and UI.dll). ShowUI records the block it is
// given and shows a real dialog, modal or modeless as the block says, that
// calls on_ok or on_cancel with the double's own copy of the block, when the
// test value "UI.press" is IDOK or IDCANCEL: the dialog presses that button
// itself once it is shown. Without it nothing is shown and ShowUI answers 0.
// "UI.ShowUI" set makes ShowUI fail with it; "UI.nullBlock" calls both
// call-backs with a null block first.
#include <cstring>

#include "DialogTemplateDouble.h"
#include "DoubleRecord.h"
#include "orv/IsisCore.h"

#ifndef ORVTEST_UI_NAME
#define ORVTEST_UI_NAME "UI"
#endif

namespace {

constexpr int kCancelled = -4526;
// A value apart from 0 and the negative error codes, so even 0 counts as set: ShowUI then answers
// 0 at once without a dialog.
constexpr int kUnset = 0x7FFFFFF0;
// A private message, used to press the button after the dialog has been created.
constexpr UINT kPressMessage = WM_APP + 1;

// The count starts at 1 for the caller of CreateUICtrl, and the last Release deletes the object.
// DialogProc finds the object through the window, and m_copy keeps the block for the call-backs
// after ShowUI has returned.
class CUICtrlDouble final : public orv::IOrvUICtrlEx {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // One object serves all three interfaces; other ids leave *out null.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvUICtrl) &&
            !IsEqualIID(iid, orv::IID_IOrvUICtrlEx)) {
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The decremented value is kept in a local, because m_ref is gone once the object is
        // deleted.
        LONG left = InterlockedDecrement(&m_ref);
        if (left == 0) {
            orvtest::Record("UI.Destroy");
            // A modeless dialog still open holds a pointer to this object, so it goes first.
            if (m_window) DestroyWindow(m_window);
            delete this;
        }
        return left;
    }
    int STDMETHODCALLTYPE Init(orv::IOrvSDKDriverC2* driver) override {
        orvtest::Record("UI.Init(%d)", driver != nullptr ? 1 : 0);
        return orvtest::Value("UI.Init", 0);
    }
    void STDMETHODCALLTYPE UnInit() override { orvtest::Record("UI.UnInit"); }
    // The settings are taken in a fixed order: the null block calls, then a forced failure, then
    // the dialog. A forced failure therefore still lets the null calls happen.
    int STDMETHODCALLTYPE ShowUI(orv::ORVUISHOWPARAM* block) override {
        orvtest::Record("UI.ShowUI size=%u window=%u modal=%u setup=%u options=0x%x parent=0x%x flags=0x%x kind=%u "
                        "user=%d",
                        block->size, block->dialog_window, block->modal, block->setup_only, block->options,
                        block->parent, block->ui_flags, block->dialog_kind, block->user_data != nullptr ? 1 : 0);
        if (orvtest::Value("UI.nullBlock", 0) != 0) {
            orvtest::Record("UI.null on_ok=%d on_cancel=%d", block->on_ok(block->user_data, nullptr),
                            block->on_cancel(block->user_data, nullptr));
        }
        const int failure = orvtest::Value("UI.ShowUI", kUnset);
        if (failure != kUnset) return failure;
        const int press = orvtest::Value("UI.press", 0);
        if (press != IDOK && press != IDCANCEL) return 0;
        // Copies the smaller of the two sizes, so a shorter block is not read past its end; the
        // rest of m_copy keeps what it held, zero at first.
        std::memcpy(&m_copy, block, sizeof m_copy < block->size ? sizeof m_copy : block->size);
        static const orvtest::CDialogTemplate dialogTemplate(L"Settings double", {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}});
        HINSTANCE instance = GetModuleHandleA(nullptr);
        auto parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(block->parent));
        // The modal call returns after Close has ended the dialog, so the call-back has already
        // run. IDOK becomes 0; any other answer, including a dialog that could not be shown,
        // becomes -4526.
        if (m_copy.modal) {
            const INT_PTR answer =
                DialogBoxIndirectParamA(instance, dialogTemplate.Get(), parent, DialogProc, reinterpret_cast<LPARAM>(this));
            orvtest::Record("UI.closed(%d)", static_cast<int>(answer));
            return answer == IDOK ? 0 : kCancelled;
        }
        // The modeless call returns with the dialog open, and its call-back comes later, when this
        // thread handles its messages.
        m_window = CreateDialogIndirectParamA(instance, dialogTemplate.Get(), parent, DialogProc,
                                              reinterpret_cast<LPARAM>(this));
        if (m_window == nullptr) return -4500;
        // The handle goes into the caller's block alone; m_copy was taken before and keeps the old
        // value. Window handles fit in 32 bits on Windows, so the cast loses nothing.
        block->dialog_window = static_cast<UINT32>(reinterpret_cast<UINT_PTR>(m_window));
        return 0;
    }
    int STDMETHODCALLTYPE ShowAreaUI(HWND parent, LONG flags) override {
        orvtest::Record("UI.ShowAreaUI(0x%x,0x%lx)", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(parent)), flags);
        return orvtest::Value("UI.ShowAreaUI", 0);
    }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Still null for messages that arrive before WM_INITDIALOG has stored the object.
        auto* self = reinterpret_cast<CUICtrlDouble*>(GetWindowLongPtrA(window, DWLP_USER));
        switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(window, DWLP_USER, lParam);
            const int press = orvtest::Value("UI.press", 0);
            // Posted, not pressed here: a modeless dialog would otherwise be destroyed inside its
            // own creation, before ShowUI has its handle.
            if (press == IDOK || press == IDCANCEL) PostMessageA(window, kPressMessage, press, 0);
            return TRUE;
        }
        case kPressMessage:
            // BM_CLICK makes the button send WM_COMMAND with its id, the same path as a click by
            // hand.
            SendDlgItemMessageA(window, static_cast<int>(wParam), BM_CLICK, 0, 0);
            return TRUE;
        case WM_COMMAND:
            if (self && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
                self->Close(window, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
        }
        return FALSE;
    }

    // Calls back while the window still exists and then closes it whatever the answer, which is
    // just recorded. The recorded thread id lets a test check where the call-back ran.
    void Close(HWND window, WORD button) {
        orv::ORVUISHOWPARAM* copy = &m_copy;
        auto call = button == IDOK ? copy->on_ok : copy->on_cancel;
        const int result = call ? call(copy->user_data, copy) : 0;
        orvtest::Record("UI.%s(%d) thread=%lu", button == IDOK ? "on_ok" : "on_cancel", result, GetCurrentThreadId());
        if (m_copy.modal) {
            // The button becomes the result of the modal call in ShowUI.
            EndDialog(window, button);
        } else {
            DestroyWindow(window);
            // Cleared so that Release does not destroy the window a second time.
            m_window = nullptr;
        }
    }

    volatile LONG m_ref = 1;
    orv::ORVUISHOWPARAM m_copy = {};
    HWND m_window = nullptr;
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // The name recorded depends on which of the two libraries this was built as, so a test can see
    // which one the core loaded.
    if (reason == DLL_PROCESS_ATTACH) orvtest::Record("%s.attach", ORVTEST_UI_NAME);
    if (reason == DLL_PROCESS_DETACH) orvtest::Record("%s.detach", ORVTEST_UI_NAME);
    return TRUE;
}

// Hands over the object with its first reference, which the caller must release.
extern "C" HRESULT WINAPI CreateUICtrl(orv::IOrvUICtrl** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = new CUICtrlDouble();
    return S_OK;
}
