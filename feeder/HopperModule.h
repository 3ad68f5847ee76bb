// Hopper.dll's module instance, kept by the library entry.
#pragma once

#include <windows.h>

namespace orv::feeder {
HINSTANCE HopperInstance();
}
