#include "CoreModuleUse.h"

#include "CorePaths.h"
#include "CountedLibrary.h"
#include "InfoLog.h"
#include "orv/OrvHelpApi.h"

namespace orv::core {

namespace {
// Loaded for the maker's help support in this process; the core makes no call into it.
CCountedSharedLibrary g_help(help::kLibrary);
}  // namespace

void AcquireCoreModuleUse() {
    // The thread is named "MAIN" by CreateISISCore itself, when a handle exists.
    AcquireInfoLog(CoreModule(), nullptr);
    g_help.Acquire();
}

void ReleaseCoreModuleUse() {
    g_help.Release();
    ReleaseInfoLog();
}

int CoreModuleUses() { return g_help.users(); }

}  // namespace orv::core
