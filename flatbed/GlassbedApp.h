// Glassbed's application object: the module's log from attach to detach.
#pragma once

#include "mfc/WinApp.h"

namespace glassbed {

class CGlassbedApp : public mfc::CWinApp {
public:
    // Binds the logging library, takes the module's log handle and names the thread "MAIN".
    BOOL InitInstance() override;
    // Gives the handle back and frees the logging library.
    int ExitInstance() override;
};

}  // namespace glassbed
