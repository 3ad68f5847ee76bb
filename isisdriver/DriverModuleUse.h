// What PLT470.pxn keeps while any driver object lives: the module's one log and
// the help library orvhelp.dll. The first driver object opens and loads them,
// the last one closes and frees them, so that a second driver object (one the
// core refuses, say) never takes the log from under the first, and DllMain
// loads nothing under the loader lock.
#pragma once

namespace orv::pxn {

void AcquireDriverModuleUse();
void ReleaseDriverModuleUse();
// The number of driver objects holding the module's log and help library.
int DriverModuleUses();

}  // namespace orv::pxn
