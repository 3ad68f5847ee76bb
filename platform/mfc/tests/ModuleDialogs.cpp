// A module with its own dialog template and string under the ids the test
// program also uses, so the tests see whose resources the library loads and
// that each module keeps its own handle map.
#include <windows.h>

#include <memory>

#include "ProbeIds.h"
#include "mfc/afxwin.h"

namespace {

std::unique_ptr<mfc::CDialog> g_dialog;

}  // namespace

// Opens the module's dialog IDD_WHOSE modeless (hidden); its window, or null.
extern "C" HWND WINAPI ModuleOpenDialog() {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    g_dialog = std::make_unique<mfc::CDialog>();
    if (!g_dialog->Create(IDD_WHOSE)) return nullptr;
    // A borrowed object, still held when the module is freed.
    if (!g_dialog->GetDlgItem(IDOK)) return nullptr;
    return g_dialog->m_hWnd;
}

// Ends the dialog by deleting its object.
extern "C" void WINAPI ModuleCloseDialog() { g_dialog.reset(); }

extern "C" int WINAPI ModuleWindowCount() { return int(mfc::AfxGetPermanentWindowCount()); }

extern "C" int WINAPI ModuleLoadString(char* buffer, int size) {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    return mfc::AfxLoadString(IDS_WHOSE, buffer, UINT(size));
}

extern "C" int WINAPI ModuleMessageBox() {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    return mfc::AfxMessageBox(UINT(IDS_WHOSE), MB_OKCANCEL);
}
