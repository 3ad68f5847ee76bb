// The service tool's application object: start-up, the login, the service
// dialog, shut-down. InitInstance always answers FALSE: the work is done in it.
// Its map takes the Help command only (the class library's help handler).
#pragma once

#include "mfc/afxwin.h"

namespace heron {

class CHeronApp : public mfc::CWinApp {
public:
    CHeronApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    DECLARE_MESSAGE_MAP()
};

// Asks for the login word until one is accepted (true) or the login is
// cancelled (false). A refused word gets "access denied." and the empty dialog again.
bool RunServiceLogin();

}  // namespace heron
