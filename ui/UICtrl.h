// The UI object that the ISIS core creates through CreateUICtrl for each
// dialog request: it keeps the driver interface the core hands to Init and
// shows the main settings dialog (modal or modeless), the More dialog or the
// scan area dialog over it.
#pragma once

#include <windows.h>

#include <memory>

#include "HelpCtrl.h"
#include "orv/IsisCore.h"
#include "orv/OrvSDKDriver.h"

namespace orv::ui {

class CMainDlg;

constexpr int kNullArgument = -4501;
constexpr int kNullBlock = -4408;
constexpr UINT32 kShowBlockBytes = 48;

class COrvUICtrl final : public IOrvUICtrlEx, public IOrvUICtrlInformation {
public:
    COrvUICtrl();
    COrvUICtrl(const COrvUICtrl&) = delete;
    COrvUICtrl& operator=(const COrvUICtrl&) = delete;

    // IUnknown (shared by both interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IOrvUICtrl / IOrvUICtrlEx
    int STDMETHODCALLTYPE Init(IOrvSDKDriverC2* driver) override;
    void STDMETHODCALLTYPE UnInit() override;
    int STDMETHODCALLTYPE ShowUI(ORVUISHOWPARAM* block) override;
    int STDMETHODCALLTYPE ShowAreaUI(HWND parent, LONG flags) override;
    // IOrvUICtrlInformation
    BOOL STDMETHODCALLTYPE IsSetupOnly() override;
    int STDMETHODCALLTYPE GetInformation(ORVUISHOWPARAM* out) override;

    // What the dialogs and their controls use.
    IOrvSDKDriverC2* driver() const { return m_driver; }
    IOrvCommonInformation* information() const { return m_information; }
    // The copy of the last ShowUI's block (all zero before the first).
    const ORVUISHOWPARAM& showBlock() const { return m_stored; }
    ORVUISHOWPARAM* storedBlock() { return &m_stored; }
    // Stores the first min(size, 48) bytes of a block as ShowUI does, without
    // showing anything (also for tests).
    void StoreBlock(const ORVUISHOWPARAM* block);
    void StoreShowParam(const ORVUISHOWPARAM& block) { StoreBlock(&block); }
    CHelpCtrl* help() const { return m_help.get(); }

private:
    ~COrvUICtrl();
    int ShowModalMain(const ORVUISHOWPARAM* block);
    int ShowModalMore(const ORVUISHOWPARAM* block);
    int ShowModeless(ORVUISHOWPARAM* block);

    volatile LONG m_refs = 1;
    IOrvSDKDriverC2* m_driver = nullptr;
    IOrvCommonInformation* m_information = nullptr;
    std::unique_ptr<CMainDlg> m_modeless;
    ORVUISHOWPARAM m_stored{};
    std::unique_ptr<CHelpCtrl> m_help;
};

}  // namespace orv::ui
