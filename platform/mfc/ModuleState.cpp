/*
 * Finds the module whose resources are in use and builds string loading, the program's name and
 * message boxes on it. AfxGetModuleState prefers the state set for the current thread and falls
 * back to the static one of this module. AFX_MAINTAIN_STATE2 switches the thread's state for the
 * length of a scope.
 */
#include "mfc/ModuleState.h"

#include <string>

#include "ModuleHandles.h"
#include "mfc/WinApp.h"

// The module the library is linked into (the linker's symbol for its base).
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace mfc {

namespace {

constexpr UINT kStringMax = 4096;  // bytes of one string resource

// A module's instance handle is its base address.
HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static AFX_MODULE_STATE state = {ThisModule(), ThisModule()};
    return &state;
}

AFX_MODULE_STATE* AfxGetModuleState() {
    AFX_MODULE_STATE* state = handles::ThreadState();
    return state ? state : AfxGetStaticModuleState();
}

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

// Changes whichever state is current. If that is the static one, all threads without a state of
// their own see the change.
void AfxSetResourceHandle(HINSTANCE instance) { AfxGetModuleState()->m_hCurrentResourceHandle = instance; }

// The earlier state is saved before the switch, so nested scopes unwind correctly if they end in
// reverse order on the same thread.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(handles::ThreadState()) {
    handles::SetThreadState(state);
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { handles::SetThreadState(m_previous); }

int AfxLoadString(UINT id, LPTSTR buffer, UINT size) {
    // Size 0 must not reach LoadString, which would then store a pointer to the resource in the
    // buffer instead of text.
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    return LoadString(AfxGetResourceHandle(), id, buffer, int(size));
}

tstring AfxLoadString(UINT id) {
    tstring text(kStringMax, TCHAR(0));
    // Cut to the length that was loaded; a missing string gives 0 and so an empty text.
    text.resize(size_t(AfxLoadString(id, text.data(), kStringMax)));
    return text;
}

tstring AfxGetAppName() {
    const CWinApp* app = AfxGetApp();
    if (app && app->m_pszAppName && app->m_pszAppName[0]) return app->m_pszAppName;
    TCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileName(AfxGetModuleState()->m_hCurrentInstanceHandle, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, and the name is then left empty.
    tstring name(path, length < MAX_PATH ? length : 0);
    const size_t slash = name.find_last_of(_T("\\/"));
    if (slash != tstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(TCHAR('.'));
    // The folder is already gone, so a dot in a folder name does no harm: "C:\v1.2\Viewer.exe"
    // becomes "Viewer".
    if (dot != tstring::npos) name.erase(dot);
    return name;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    HWND owner = GetActiveWindow();
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    const tstring caption = AfxGetAppName();
    return MessageBox(owner, text ? text : _T(""), caption.c_str(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    const tstring text = AfxLoadString(promptId);
    // A help id of -1 stands for the prompt's own id.
    return AfxMessageBox(text.c_str(), type, helpId == UINT(-1) ? promptId : helpId);
}

}  // namespace mfc
