// The state each module keeps for itself. The library is linked statically, so
// every module that links it (UI.dll, an application) has its own handle map
// and its own state: the dialog templates and strings a module loads come
// from its own resources, not from the program that loaded it.
//
// The functions a module exports to callers outside switch to its state first,
// as with the shared library this one stands in for:
//     AFX_MANAGE_STATE(AfxGetStaticModuleState());
#pragma once

#include <windows.h>

#include <string>

#include "mfc/Text.h"

namespace mfc {

struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle;  // the module itself
    HINSTANCE m_hCurrentResourceHandle;  // where templates and strings are found
};

// This module's own state.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state in force on this thread (this module's own unless switched).
AFX_MODULE_STATE* AfxGetModuleState();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);

// Makes `state` the one in force on this thread until the scope ends.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(state) ::mfc::AFX_MAINTAIN_STATE2 _ctlState(state)

// String resource `id` of the resource handle: the length copied, 0 when
// there is none (the buffer then holds an empty text).
int AfxLoadString(UINT id, LPTSTR buffer, UINT size);
tstring AfxLoadString(UINT id);

// A message box over the active window of this thread, captioned with the
// application's name (the application object's, else the module's file name
// without its extension).
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The same with the text of string resource `promptId`.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = UINT(-1));
// The caption AfxMessageBox uses.
tstring AfxGetAppName();

}  // namespace mfc
