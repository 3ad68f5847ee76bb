#include "mfc/ModuleState.h"

#include <string>

#include "ModuleHandles.h"
#include "mfc/WinApp.h"

// The module the library is linked into (the linker's symbol for its base).
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace mfc {

namespace {

constexpr UINT kStringMax = 4096;  // bytes of one string resource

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

void AfxSetResourceHandle(HINSTANCE instance) { AfxGetModuleState()->m_hCurrentResourceHandle = instance; }

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(handles::ThreadState()) {
    handles::SetThreadState(state);
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { handles::SetThreadState(m_previous); }

int AfxLoadString(UINT id, LPSTR buffer, UINT size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    return LoadStringA(AfxGetResourceHandle(), id, buffer, int(size));
}

std::string AfxLoadString(UINT id) {
    std::string text(kStringMax, '\0');
    text.resize(size_t(AfxLoadString(id, text.data(), kStringMax)));
    return text;
}

std::string AfxGetAppName() {
    const CWinApp* app = AfxGetApp();
    if (app && app->m_pszAppName && app->m_pszAppName[0]) return app->m_pszAppName;
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(AfxGetModuleState()->m_hCurrentInstanceHandle, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : 0);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
    HWND owner = GetActiveWindow();
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    const std::string caption = AfxGetAppName();
    return MessageBoxA(owner, text ? text : "", caption.c_str(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    const std::string text = AfxLoadString(promptId);
    return AfxMessageBox(text.c_str(), type, helpId == UINT(-1) ? promptId : helpId);
}

}  // namespace mfc
