// A robin.dll double for the service dialog's in-process tests. It answers
// from the process's environment, read at each call, so a test sets it up
// before the dialog loads the library:
//   ROBIN_DOUBLE_FAIL      the name of the entry point that answers 0
//   ROBIN_DOUBLE_STATUS    the status byte GetScannerStatus reports (decimal)
//   ROBIN_DOUBLE_REVISION  the revision text at offset 32 of the ability record
//   ROBIN_DOUBLE_EDGES     "leading,side" of GetServiceParameter
// and reports which copy was used and what was called:
//   ROBIN_DOUBLE_USED      the path of the copy FindScannerEx was called in
//   ROBIN_DOUBLE_CALLS     the entry points called, "name;" each
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orv/RobinRecords.h"

namespace {

HMODULE g_self = nullptr;

std::string Env(const char* name) {
    char value[512] = {};
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    return n > 0 && n < sizeof(value) ? std::string(value) : std::string();
}

// Notes the call; false when the test wants this entry to fail.
bool Called(const char* name) {
    std::string calls = Env("ROBIN_DOUBLE_CALLS") + name + ";";
    SetEnvironmentVariableA("ROBIN_DOUBLE_CALLS", calls.c_str());
    return Env("ROBIN_DOUBLE_FAIL") != name;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

int WINAPI FindScannerEx(uint32_t) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_self, path, MAX_PATH);
    SetEnvironmentVariableA("ROBIN_DOUBLE_USED", path);
    return Called("FindScannerEx");
}
int WINAPI InitializeDriver() { return Called("InitializeDriver"); }
int WINAPI InitializeScanner() { return Called("InitializeScanner"); }
int WINAPI TerminateDriver() { return Called("TerminateDriver"); }

int WINAPI GetScannerAbilityEx(orv::ScannerAbility* ability) {
    if (!Called("GetScannerAbilityEx")) return 0;
    const std::string revision = Env("ROBIN_DOUBLE_REVISION");
    memcpy(ability->Revision, revision.data(), revision.size() < 8 ? revision.size() : 8);
    return 1;
}

int WINAPI GetScannerStatus(uint8_t* status) {
    Called("GetScannerStatus");
    *status = static_cast<uint8_t>(atoi(Env("ROBIN_DOUBLE_STATUS").c_str()));
    return 1;
}

int WINAPI GetServiceParameter(orv::ServiceParameter* record) {
    if (!Called("GetServiceParameter")) return 0;
    unsigned leading = 0, side = 0;
    sscanf(Env("ROBIN_DOUBLE_EDGES").c_str(), "%u,%u", &leading, &side);
    record->LeadingEdge = leading;
    record->SideEdge = side;
    return 1;
}

int WINAPI SetServiceParameter(orv::ServiceParameter* record) {
    if (!Called("SetServiceParameter")) return 0;
    char edges[32];
    snprintf(edges, sizeof(edges), "%u,%u", record->LeadingEdge, record->SideEdge);
    SetEnvironmentVariableA("ROBIN_DOUBLE_EDGES", edges);
    return 1;
}

// Bound by the tool, never called.
int WINAPI GetTPUMode() { return Called("GetTPUMode"); }
int WINAPI SetTPUMode(uint32_t) { return Called("SetTPUMode"); }
int WINAPI SetScanParameter(void*) { return Called("SetScanParameter"); }
int WINAPI GetScanParameter(void*) { return Called("GetScanParameter"); }
int WINAPI DoCalibration() { return Called("DoCalibration"); }
int WINAPI GetCalibrationStatus() { return Called("GetCalibrationStatus"); }
int WINAPI StartScanEx(uint32_t) { return Called("StartScanEx"); }
int WINAPI ReadScan(uint8_t*, uint8_t*, uint32_t) { return Called("ReadScan"); }
int WINAPI StopScanEx(uint32_t) { return Called("StopScanEx"); }
int WINAPI ReadPushButton(void*) { return Called("ReadPushButton"); }
int WINAPI SetSecondGamma(const uint8_t*, uint32_t, uint32_t) { return Called("SetSecondGamma"); }
int WINAPI GetDataStatus() { return Called("GetDataStatus"); }
int WINAPI SetPowerOffTime(uint16_t) { return Called("SetPowerOffTime"); }

}  // extern "C"
