#include "DriverModuleUse.h"

#include "CountedLibrary.h"
#include "InfoLog.h"
#include "ModuleInstance.h"
#include "orv/OrvHelpApi.h"

namespace orv::pxn {

namespace {
// Kept loaded for the maker's help support in this process; the module makes no call into it.
CCountedSharedLibrary g_help(help::kLibrary);
}  // namespace

void AcquireDriverModuleUse() {
    AcquireInfoLog(ModuleInstance(), "MAIN", InfoLogPath::BareName);
    g_help.Acquire();
}

void ReleaseDriverModuleUse() {
    g_help.Release();
    ReleaseInfoLog();
}

int DriverModuleUses() { return g_help.users(); }

}  // namespace orv::pxn
