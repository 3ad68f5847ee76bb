// The module's entry: every ISIS message goes through the kit's PixMain and
// is written to the module's message log (message, arguments, result), which
// tests read through HostDriverLog. Also the hooks of the host's own dialog.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "HostDeviceName.h"
#include "HostDialog.h"
#include "HostDriver.h"

using orv::kit::SDKDriverBaseC;

extern "C" int32_t ORV_STDCALL PixMain(uint32_t dataWord, uint32_t message, int32_t p1, int32_t p2);

namespace {
std::mutex g_logLock;
std::string g_log;
constexpr size_t kLogLimit = 1 << 20;  // bytes kept; the oldest half goes when passed

void Note(uint32_t message, int32_t p1, int32_t p2, int32_t result) {
    char line[96];
    std::snprintf(line, sizeof line, "0x%03x 0x%x 0x%x %d\n", static_cast<unsigned>(message & 0xFFFF),
                  static_cast<unsigned>(p1), static_cast<unsigned>(p2), static_cast<int>(result));
    std::lock_guard<std::mutex> lock(g_logLock);
    if (g_log.size() > kLogLimit) {
        const size_t cut = g_log.find('\n', g_log.size() / 2);
        g_log.erase(0, cut == std::string::npos ? g_log.size() : cut + 1);
    }
    g_log += line;
}
}  // namespace

void hostdriver::NoteLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log += line;
    if (line.empty() || line.back() != '\n') g_log += '\n';
}

extern "C" int32_t ORV_STDCALL HostPixMain(uint32_t dataWord, uint32_t message, int32_t p1, int32_t p2) {
    const int32_t result = PixMain(dataWord, message, p1, p2);
    Note(message, p1, p2, result);
    return result;
}

orv::kit::SDKDriverBaseC* NewSDKDriver() { return new hostdriver::CHostDriver(); }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The message log, one line a message: "0x<msg> 0x<p1> 0x<p2> <result>".
extern "C" const char* __stdcall HostDriverLog() {
    static std::string copy;
    std::lock_guard<std::mutex> lock(g_logLock);
    copy = g_log;
    return copy.c_str();
}

extern "C" void __stdcall HostDriverLogReset() {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log.clear();
}

// The host's own settings dialog: "Properties for " and the device's name,
// as the core's button watcher looks for it: its STI device's name unless the
// settings name one. The host scanner's name heads it.
extern "C" LONG __stdcall HOSTPROPDIALOG_start(SDKDriverBaseC* driver, HWND dialog) {
    const std::string base = driver->ModuleBaseName();
    const hostdriver::HostSettings settings = hostdriver::HostSettingsKey(base).Read();
    const std::string name = settings.name.empty() ? hostdriver::DeviceNameOnNone(base) : settings.name;
    SetWindowTextA(dialog, ("Properties for " + name).c_str());
    SetDlgItemTextA(dialog, IDC_HOST_NAME, hostdriver::HostScannerName(base).c_str());
    return 0;
}
extern "C" LONG __stdcall HOSTPROPDIALOG_exit(SDKDriverBaseC*, HWND) { return 0; }
extern "C" LONG __stdcall HOSTPROPDIALOG_exitcancel(SDKDriverBaseC*, HWND) { return 0; }
