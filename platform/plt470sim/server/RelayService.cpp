/*
 * Brings both relay drivers to the running state through the service control manager, the USB one
 * first and the SCSI one after it. Each goes through the same helper, which opens or creates the
 * service, asks for a start and then polls until it runs, stops or uses up its wait. The first
 * driver that fails ends the whole call, so `error` names the step that failed for that driver and
 * the second is not tried.
 */
#include "RelayService.h"

#include <windows.h>

namespace plt470sim {

namespace {
constexpr DWORD kStartWaitMs = 20000;  // winedevice.exe starts slowly under emulation
constexpr DWORD kPollMs = 50;

// Reads the thread's last error, so call it before CloseServiceHandle or another API call can
// replace the code.
std::string failure(const char* step)
{
    return std::string(step) + " failed, error " + std::to_string(GetLastError());
}
}  // namespace

static bool ensureService(const char* name, const char* driverPath, std::string& error)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) {
        error = failure("OpenSCManager");
        return false;
    }
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    if (!service) {
        service = CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS,
                                 SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                 driverPath, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Another test process may have created it a moment ago.
        if (!service && GetLastError() == ERROR_SERVICE_EXISTS)
            service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    }
    if (!service) {
        error = failure("CreateService");
        CloseServiceHandle(manager);
        return false;
    }
    bool ok = true;
    // A service that already runs is the normal case after the first start, not a failure.
    if (!StartServiceA(service, 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        error = failure("StartService");
        ok = false;
    }
    // Only the sleeps are counted: 20000 / 50 gives up to 400 of them before a service that is
    // still starting is reported with its state.
    for (DWORD waited = 0; ok; waited += kPollMs) {
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(service, &status)) {
            error = failure("QueryServiceStatus");
            ok = false;
        } else if (status.dwCurrentState == SERVICE_RUNNING) {
            break;
        } else if (status.dwCurrentState == SERVICE_STOPPED || waited >= kStartWaitMs) {
            error = std::string("the relay service ") + name + " does not run (state " +
                    std::to_string(status.dwCurrentState) + ")";
            ok = false;
        } else {
            Sleep(kPollMs);
        }
    }
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return ok;
}

bool ensureRelayService(std::string& error)
{
    return ensureService(kRelayServiceName, kRelayDriverPath, error) &&
           ensureService(kScsiRelayServiceName, kScsiRelayDriverPath, error);
}

}  // namespace plt470sim
