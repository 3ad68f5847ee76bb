// The ISIS runtime as the feeder control uses it: pixdfltn.dll bound by
// ordinal (29 load, 70 initialise, 30 unload, 23 default handler) and the kit
// runtime's PixDrvLoadAllowAll through a qd1.dll already loaded.
#pragma once

#include <cstdint>

#include "orv/IsisMessages.h"

namespace orv::feeder {

int32_t PixDrvLoad(const void* nameOrEntry, isis::PixDrvHandle* handle, int32_t byEntry);
int32_t PixDrvInitialize(isis::PixDrvHandle* handle);
int32_t PixDrvUnload(isis::PixDrvHandle* handle);
int32_t PixDefaultHandler(uint32_t data, uint32_t message, int32_t p1, int32_t p2);

// Calls qd1.dll's PixDrvLoadAllowAll when qd1.dll is loaded and exports it.
void AllowAllDriversIfKitRuntimeLoaded();

// [PFS] SMP272 of the PFS.ini beside Hopper.dll, read once per process.
bool IsSmp272();

bool IsLoaded(const isis::PixDrvHandle& handle);

}  // namespace orv::feeder
