/*
 * Turns the subkeys of the imaging device class key into StiDeviceConfig records. ReadStiDevices
 * lists and sorts the subkey names and passes each one to ReadDevice, which fills a record through
 * ReadText and ReadDword. FindStiDevice searches a fresh listing, and ReadDeviceValue goes back to
 * the registry with the instance stored in a record. Nothing is cached, so a registry change shows
 * at the next call.
 */
#include "StiDeviceConfig.h"

#include <algorithm>

#include "orv/StiApi.h"

namespace orv::sti {

namespace {
constexpr const wchar_t* kClassKeyW =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr const wchar_t* kClassGuidW = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr DWORD kTextMax = 256;  // wide characters of one configured text

// Leaves *out untouched on failure, which lets callers chain a second value name as a fallback. A
// value that is present but empty counts as read.
bool ReadText(HKEY key, const wchar_t* name, std::wstring* out) {
    wchar_t buf[kTextMax] = L"";
    // One wide character of the zeroed buffer is held back, because registry texts may be stored
    // without a terminator. With 256 characters the query may fill 255; longer data makes it fail.
    DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    *out = buf;
    return true;
}

DWORD ReadDword(HKEY key, const wchar_t* name, DWORD fallback) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return value;
}

std::string Narrow(const std::wstring& text) {
    // The length -1 makes the count include the terminator: "KS" gives 3, and the resize below
    // cuts the result to 2. A failed conversion gives 0 and ends as an empty string.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

// Builds the record in a local and moves it to *out only for a real device, so a subkey without
// "DriverDesc" leaves *out as it was.
bool ReadDevice(HKEY classKey, const std::wstring& subkey, StiDeviceConfig* out) {
    HKEY key;
    if (RegOpenKeyExW(classKey, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    StiDeviceConfig d;
    const bool isDevice = ReadText(key, L"DriverDesc", &d.description);
    if (isDevice) {
        d.instance = subkey;
        d.internalName = std::wstring(kClassGuidW) + L"\\" + subkey;
        // STI's own view wins where it differs from the class key's texts.
        if (!ReadText(key, L"StiVendor", &d.vendor)) ReadText(key, L"Vendor", &d.vendor);
        if (!ReadText(key, L"StiLocalName", &d.localName)) ReadText(key, L"FriendlyName", &d.localName);
        ReadText(key, L"PortName", &d.port);
        ReadText(key, L"PropProvider", &d.propProvider);
        d.type = ReadDword(key, L"DeviceType", kDeviceTypeScanner);
        d.capabilities = ReadDword(key, L"Capabilities", 0);
        std::wstring escape;
        HKEY data;
        if (RegOpenKeyExW(key, L"DeviceData", 0, KEY_READ, &data) == ERROR_SUCCESS) {
            ReadText(data, L"EscapeName", &escape);
            RegCloseKey(data);
        }
        d.escapeName = Narrow(escape.empty() ? d.description : escape);
        *out = std::move(d);
    }
    RegCloseKey(key);
    return isDevice;
}
}  // namespace

std::vector<StiDeviceConfig> ReadStiDevices() {
    std::vector<StiDeviceConfig> devices;
    HKEY classKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClassKeyW, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return devices;
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // The call overwrites length with the size of the name found, so it has to be reset for
        // each subkey.
        DWORD length = 256;
        if (RegEnumKeyExW(classKey, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name);
    }
    // Registry enumeration promises no order; sorting by name puts "0001" before "0003" whichever
    // was created first.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        StiDeviceConfig d;
        if (ReadDevice(classKey, n, &d)) devices.push_back(std::move(d));
    }
    RegCloseKey(classKey);
    return devices;
}

bool FindStiDevice(const wchar_t* internalName, StiDeviceConfig* out) {
    if (!internalName) return false;
    for (auto& d : ReadStiDevices()) {
        if (_wcsicmp(d.internalName.c_str(), internalName) == 0) {
            *out = std::move(d);
            return true;
        }
    }
    return false;
}

// Hands type, data and size straight to RegQueryValueExW, so its rules for asking the size and for
// short buffers apply.
LONG ReadDeviceValue(const StiDeviceConfig& device, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
    const std::wstring path = std::wstring(kClassKeyW) + L"\\" + device.instance + L"\\DeviceData";
    HKEY key;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegQueryValueExW(key, name, nullptr, type, data, size);
    RegCloseKey(key);
    return rc;
}

}  // namespace orv::sti
