// The ISIS core double (magpie.dll): keeps the parked capability and answers
// the scanner information with the name and result the test scripted in the
// shared record. magpiedouble_noinfo.dll is the same without
// GetScannerInformation.
#include <cstring>

#include "MagpieDouble.h"
#include "orv/ScannerInfo.h"

using namespace twaintest;

namespace {

MagpieState& State() {
    static MagpieRecord record;
    static MagpieState unshared;  // only if the section could not be made
    return record.get() ? *record : unshared;
}

}  // namespace

extern "C" LONG_PTR WINAPI SetCurrentCapability(LONG_PTR value) {
    MagpieState& s = State();
    s.current = value;
    if (s.parkCount < 64) s.parks[s.parkCount++] = value;
    return value;
}

extern "C" LONG_PTR WINAPI GetCurrentCapability() { return State().current; }

extern "C" HRESULT WINAPI GetScannerInformation(orv::ORVSCANNERINFO* info) {
    MagpieState& s = State();
    ++s.infoCalls;
    s.infoSize = info->size;
    s.simulationFlag = info->simulation;
    if (FAILED(s.hr)) return s.hr;
    std::memcpy(info->twain_name_with_flatbed, s.twainName, sizeof info->twain_name_with_flatbed);
    return s.hr;
}
