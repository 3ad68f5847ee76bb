/*
 * Opens the log at module start and closes it before the base class's exit.
 */
#include "GlassbedApp.h"

#include "InfoLog.h"

namespace glassbed {

BOOL CGlassbedApp::InitInstance() {
    orv::OpenInfoLog(m_hInstance, "MAIN");
    return TRUE;
}

int CGlassbedApp::ExitInstance() {
    orv::CloseInfoLog();
    return CWinApp::ExitInstance();
}

}  // namespace glassbed
