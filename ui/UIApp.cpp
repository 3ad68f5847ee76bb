// UI.dll: the library's application object and its one export, CreateUICtrl.
#include <windows.h>

#include <new>

#include "InfoLog.h"
#include "UICtrl.h"
#include "mfc/ModuleState.h"
#include "mfc/WinApp.h"
#include "orv/EntryGuard.h"

namespace orv::ui {

namespace {

class CPltUIApp final : public mfc::CWinApp {
public:
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        return TRUE;
    }
};

CPltUIApp theApp;

}  // namespace

}  // namespace orv::ui

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return mfc::AfxDllMain(instance, reason, reserved);
}

// The log is bound here, outside the loader lock, and held by each UI object
// for its life: one handle for the module however many objects are made.
extern "C" HRESULT WINAPI CreateUICtrl(orv::IOrvUICtrl** out) {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    orv::AcquireInfoLog(mfc::AfxGetInstanceHandle(), "MAIN", orv::InfoLogPath::BareName);
    orv::LogTrace("CreateUICtrl start");
    if (out == nullptr) {
        orv::LogError("ppVal is NULL");
        orv::ReleaseInfoLog();
        return E_INVALIDARG;
    }
    *out = nullptr;
    // An object that cannot be made gives the log back.
    const HRESULT hr = orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        auto* ui = new (std::nothrow) orv::ui::COrvUICtrl();
        if (ui == nullptr) return E_OUTOFMEMORY;
        *out = static_cast<orv::IOrvUICtrlEx*>(ui);
        return S_OK;
    });
    if (FAILED(hr)) {
        orv::ReleaseInfoLog();
        return hr;
    }
    orv::LogTrace("CreateUICtrl end");
    return S_OK;
}
