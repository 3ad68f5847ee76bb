/*
 * Looks up the display names of the installed scanner that belongs to a given driver module. The
 * still image (STI) device list supplies the candidates, and each one's registry class key
 * supplies the provider and driver names that decide whether it matches. Without a usable match
 * the names come from the simulated set instead. Nothing is cached, so each public call repeats
 * the whole search.
 */
#include "HostDeviceName.h"

#include <windows.h>

#include <vector>

#include "ScannerNames.h"
#include "orv/StiApi.h"

namespace hostdriver {

namespace {
using namespace orv;

constexpr const char* kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

// The first conversion only measures. The count includes the terminator, so "abc" gives 4, while 1
// means empty text and 0 a failure; both give an empty string.
std::string Narrow(const WCHAR* text) {
    if (!text || !*text) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::vector<char> out(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
    return std::string(out.data());
}

bool ReadText(const std::string& keyPath, const char* value, std::string* out) {
    char buffer[256] = {};
    // A text that does not fit with its terminator fails the read and counts as absent; it is
    // never cut short.
    DWORD size = sizeof buffer - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, keyPath.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return false;
    *out = buffer;
    return true;
}

// The names of one listed device when it is this driver's host scanner.
bool NamesOfDevice(const sti::STI_DEVICE_INFORMATIONW& device, const std::string& moduleBaseName,
                   core::ScannerTexts* names) {
    const std::string internalName = Narrow(device.szDeviceInternalName);
    const std::string description = Narrow(device.pszDeviceDescription);
    const std::string key = kClassRoot + internalName;
    std::string provider;
    if (!ReadText(key, "ProviderName", &provider)) return false;
    if (core::ClassifyDevice(provider, description, kFlatbedMark) != core::kMakerAdf) return false;
    std::string isisDriver;
    // A missing ISIS driver name does not rule the device out; it is passed on as null.
    const bool hasIsisDriver = ReadText(key + "\\DeviceData", "ISISDriverName", &isisDriver);
    core::ScannerTexts texts;
    std::string base;
    core::DescribeHostScanner(description, hasIsisDriver ? &isisDriver : nullptr, "", &texts, &base);
    // The module name is compared without regard to case. The caller's names are written only
    // after this last test, so a rejected device leaves them untouched.
    if (lstrcmpiA(texts.feederDriverName.c_str(), moduleBaseName.c_str()) != 0) return false;
    std::string instance;
    const bool hasInstance = core::InstanceOfInternalName(internalName, &instance);
    core::DescribeConnection(base, "", hasInstance ? &instance : nullptr, &texts);
    *names = texts;
    return true;
}

// The names of this driver's STI device; false without one.
bool NamesFromSti(const std::string& moduleBaseName, core::ScannerTexts* names) {
    HMODULE library = LoadLibraryA(sti::kLibrary);
    if (!library) return false;
    bool found = false;
    auto create = reinterpret_cast<sti::StiCreateInstanceWFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "StiCreateInstanceW")));
    sti::IStillImageW* still = nullptr;
    if (create && SUCCEEDED(create(GetModuleHandleA(nullptr), sti::kVersion, &still, nullptr)) && still) {
        DWORD count = 0;
        void* list = nullptr;
        if (SUCCEEDED(still->GetDeviceList(0, 0, &count, &list)) && list) {
            const auto* devices = static_cast<const sti::STI_DEVICE_INFORMATIONW*>(list);
            // The first match ends the search. The entries must be read before the list is freed
            // below.
            for (DWORD i = 0; i < count && !found; ++i) found = NamesOfDevice(devices[i], moduleBaseName, names);
            LocalFree(list);
        }
        // The object's code lives in the library, so it is released before the library is
        // unloaded.
        still->Release();
    }
    FreeLibrary(library);
    return found;
}

core::ScannerTexts HostNames(const std::string& moduleBaseName) {
    core::ScannerTexts names;
    // A match with an empty nameOnNone is replaced as a whole, so fields from the two sources
    // never mix.
    if (!NamesFromSti(moduleBaseName, &names) || names.nameOnNone.empty())
        names = core::SimulatedScannerTexts(moduleBaseName, "");
    return names;
}
}  // namespace

std::string DeviceNameOnNone(const std::string& moduleBaseName) { return HostNames(moduleBaseName).nameOnNone; }

std::string HostScannerName(const std::string& moduleBaseName) { return HostNames(moduleBaseName).name; }

}  // namespace hostdriver
