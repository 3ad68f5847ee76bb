// A scriptable robin.dll for the device object's tests: every entry of the
// older interface records its call, answers TRUE unless told to fail, and
// reads and writes what the test scripted. The RobinDouble* exports are the
// test's controls.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "orv/RobinRecords.h"

namespace {

struct DataStatusRecord {
    uint32_t MagnifiedWidth, MagnifiedLength, ScanDataAvailable;
};

struct Script {
    std::map<std::string, int> failures;  // entry: calls left that answer FALSE (-1: all)
    int status = 0;                       // what GetScannerStatus reports; below 0 it fails
    std::string foundName;                // FindScannerEx succeeds only for it (empty: any)
    std::vector<uint8_t> page;            // what ReadScan hands out, front to back
    size_t pageOffset = 0;
    orv::ScannerAbility ability{};
    uint8_t buttonRecord[3] = {};         // the next ReadPushButton answer, then cleared
    uint32_t calibrationStatus = 0;
    uint8_t extendedFlags = orv::kScanParameterReported;
    std::vector<orv::ScanParameter> parameters;  // every SetScanParameter record
    std::string calls;                    // one line per call
};

CRITICAL_SECTION g_lock;
Script* g_script = nullptr;

class Hold {
public:
    Hold() { EnterCriticalSection(&g_lock); }
    ~Hold() { LeaveCriticalSection(&g_lock); }
};

void Record(const std::string& line) { g_script->calls += line + "\n"; }

// TRUE unless a failure is scripted for the entry.
int Answer(const char* entry) {
    auto it = g_script->failures.find(entry);
    if (it == g_script->failures.end() || it->second == 0) return TRUE;
    if (it->second > 0) --it->second;
    return FALSE;
}

int Plain(const char* entry) {
    Hold hold;
    Record(entry);
    return Answer(entry);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&g_lock);
        g_script = new Script();
    } else if (reason == DLL_PROCESS_DETACH) {
        delete g_script;
        DeleteCriticalSection(&g_lock);
    }
    return TRUE;
}

int WINAPI FindScannerEx(const char* name) {
    Hold hold;
    Record(std::string("FindScannerEx ") + (name ? name : "(null)"));
    if (!g_script->foundName.empty() && (!name || g_script->foundName != name)) return FALSE;
    return Answer("FindScannerEx");
}
int WINAPI InitializeDriver() { return Plain("InitializeDriver"); }
int WINAPI InitializeScanner() { return Plain("InitializeScanner"); }
int WINAPI TerminateDriver() { return Plain("TerminateDriver"); }
int WINAPI GetTPUMode(uint32_t) { return Plain("GetTPUMode"); }
int WINAPI SetTPUMode(uint32_t) { return Plain("SetTPUMode"); }
int WINAPI StartScanEx(void*) { return Plain("StartScanEx"); }
int WINAPI StopScanEx(void*) { return Plain("StopScanEx"); }

int WINAPI GetScannerAbilityEx(orv::ScannerAbility* ability) {
    Hold hold;
    Record("GetScannerAbilityEx");
    if (!Answer("GetScannerAbilityEx")) return FALSE;
    *ability = g_script->ability;
    return TRUE;
}

int WINAPI SetScanParameter(orv::ScanParameter* parameter) {
    Hold hold;
    Record("SetScanParameter");
    g_script->parameters.push_back(*parameter);
    return Answer("SetScanParameter");
}

int WINAPI GetScanParameter(orv::ScanParameter* parameter) {
    Hold hold;
    Record("GetScanParameter");
    if (!Answer("GetScanParameter")) return FALSE;
    parameter->ExtendedFlags = g_script->extendedFlags;
    return TRUE;
}

int WINAPI DoCalibration(uint32_t a, uint32_t b, uint32_t c) {
    Hold hold;
    char line[64];
    snprintf(line, sizeof(line), "DoCalibration %u %u %u", a, b, c);
    Record(line);
    return Answer("DoCalibration");
}

int WINAPI GetCalibrationStatus(uint32_t* status) {
    Hold hold;
    Record("GetCalibrationStatus");
    if (!Answer("GetCalibrationStatus")) return FALSE;
    *status = g_script->calibrationStatus;
    return TRUE;
}

// Called with the number of each ReadScan since it was set (tests stop a page with it).
void(WINAPI* g_onRead)(int) = nullptr;
int g_reads = 0;

int WINAPI ReadScan(uint8_t*, uint8_t* buffer, uint32_t bytes) {
    Hold hold;
    Record("ReadScan " + std::to_string(bytes));
    if (g_onRead) g_onRead(++g_reads);
    // The bytes go out whatever the answer: a FALSE with status 0 still delivered them.
    for (uint32_t i = 0; i < bytes; ++i) {
        const size_t at = g_script->pageOffset++;
        buffer[i] = at < g_script->page.size() ? g_script->page[at] : 0;
    }
    return Answer("ReadScan");
}

int WINAPI GetScannerStatus(uint8_t* status) {
    Hold hold;
    Record("GetScannerStatus");
    if (g_script->status < 0) return FALSE;
    *status = static_cast<uint8_t>(g_script->status);
    return TRUE;
}

int WINAPI ReadPushButton(uint8_t* record) {
    Hold hold;
    Record("ReadPushButton");
    if (!Answer("ReadPushButton")) return FALSE;
    std::memcpy(record, g_script->buttonRecord, sizeof(g_script->buttonRecord));
    std::memset(g_script->buttonRecord, 0, sizeof(g_script->buttonRecord));
    return TRUE;
}

int WINAPI SetSecondGamma(const uint16_t* table, uint32_t channel, uint32_t entries) {
    Hold hold;
    char line[96];
    snprintf(line, sizeof(line), "SetSecondGamma %u %u %u %u %u", channel, entries, table[255], table[32768],
             table[65535]);
    Record(line);
    return Answer("SetSecondGamma");
}

int WINAPI GetDataStatus(DataStatusRecord* status) {
    Hold hold;
    Record("GetDataStatus");
    return Answer("GetDataStatus");
}

int WINAPI SetPowerOffTime(uint16_t time) {
    Hold hold;
    Record("SetPowerOffTime " + std::to_string(time));
    return Answer("SetPowerOffTime");
}

// The test's controls.

void WINAPI RobinDoubleOnRead(void(WINAPI* hook)(int)) {
    Hold hold;
    g_onRead = hook;
    g_reads = 0;
}

void WINAPI RobinDoubleFail(const char* entry, int times) {
    Hold hold;
    g_script->failures[entry] = times;
}
void WINAPI RobinDoubleSetStatus(int status) {
    Hold hold;
    g_script->status = status;
}
void WINAPI RobinDoubleSetFoundName(const char* name) {
    Hold hold;
    g_script->foundName = name ? name : "";
}
void WINAPI RobinDoubleSetPage(const uint8_t* data, uint32_t size) {
    Hold hold;
    g_script->page.assign(data, data + size);
    g_script->pageOffset = 0;
}
void WINAPI RobinDoubleSetAbility(const orv::ScannerAbility* ability) {
    Hold hold;
    g_script->ability = *ability;
}
void WINAPI RobinDoublePressButton(int number) {
    Hold hold;
    g_script->buttonRecord[0] = orv::kRobinButtonPressed;
    g_script->buttonRecord[2] = number == 3 ? orv::kRobinButton3 : number == 2 ? orv::kRobinButton2 : 0;
}
void WINAPI RobinDoubleSetCalibrationStatus(uint32_t status) {
    Hold hold;
    g_script->calibrationStatus = status;
}
void WINAPI RobinDoubleSetExtendedFlags(uint8_t flags) {
    Hold hold;
    g_script->extendedFlags = flags;
}
// The call lines so far, and then forgets them; answers the length.
uint32_t WINAPI RobinDoubleTakeCalls(char* out, uint32_t size) {
    Hold hold;
    const std::string calls = g_script->calls;
    g_script->calls.clear();
    if (out && size) {
        const size_t n = calls.size() < size - 1 ? calls.size() : size - 1;
        std::memcpy(out, calls.data(), n);
        out[n] = '\0';
    }
    return static_cast<uint32_t>(calls.size());
}
// The SetScanParameter records so far (at most max); answers how many there were.
uint32_t WINAPI RobinDoubleScanParameters(orv::ScanParameter* out, uint32_t max) {
    Hold hold;
    const uint32_t count = static_cast<uint32_t>(g_script->parameters.size());
    for (uint32_t i = 0; i < count && i < max; ++i) out[i] = g_script->parameters[i];
    return count;
}

}  // extern "C"
