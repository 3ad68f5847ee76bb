// The ISIS core double (magpie.dll): keeps the parked capability and answers
// the scanner information with the name the test sets.
#include <cstring>

#include "Doubles.h"
#include "orv/ScannerInfo.h"

using namespace dstest;

namespace {
MagpieState g_state;
}

extern "C" MagpieState* WINAPI MagpieDoubleState() { return &g_state; }

extern "C" LONG_PTR WINAPI SetCurrentCapability(LONG_PTR value) {
    g_state.current = value;
    if (g_state.parkCount < 64) g_state.parks[g_state.parkCount++] = value;
    return value;
}

extern "C" LONG_PTR WINAPI GetCurrentCapability() { return g_state.current; }

extern "C" HRESULT WINAPI GetScannerInformation(orv::ORVSCANNERINFO* info) {
    ++g_state.infoCalls;
    g_state.simulationFlag = info->simulation;
    if (FAILED(g_state.hr)) return g_state.hr;
    std::memcpy(info->twain_name_with_flatbed, g_state.twainName, sizeof info->twain_name_with_flatbed);
    return g_state.hr;
}
