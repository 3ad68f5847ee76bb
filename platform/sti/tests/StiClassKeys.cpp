/*
 * Saves, clears and restores the imaging device class key around a test, and writes test devices
 * into it. The constructor copies the key to a backup and the destructor copies it back. The
 * backup has one fixed place, so two StiClassKeys objects must not be alive at once.
 */
#include "StiClassKeys.h"

#include <windows.h>

#include "orv/StiApi.h"

namespace orvtest {

namespace {
const char* const kBackupKey = "SOFTWARE\\StiClassKeysTestBackup";

void CopyTree(const char* fromPath, const char* toPath) {
    HKEY from, to;
    // A missing source creates no target, so a class key that was absent stays absent after the
    // restore.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, fromPath, 0, KEY_READ, &from) != ERROR_SUCCESS) return;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, toPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr);
    RegCopyTreeA(from, nullptr, to);
    RegCloseKey(from);
    RegCloseKey(to);
}

void SetText(HKEY key, const char* name, const std::string& value) {
    if (value.empty()) return;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}
}  // namespace

StiClassKeys::StiClassKeys(bool startEmpty) {
    // A copy merges into an existing key, so subkeys left from an earlier run would otherwise be
    // restored as devices.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBackupKey);
    CopyTree(orv::sti::kClassKey, kBackupKey);
    if (startEmpty) Clear();
}

StiClassKeys::~StiClassKeys() {
    // Removes the test's devices first; the copy alone would leave them beside the restored ones.
    Clear();
    CopyTree(kBackupKey, orv::sti::kClassKey);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBackupKey);
}

void StiClassKeys::Clear() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, orv::sti::kClassKey); }

std::string StiClassKeyPath(const std::string& instance) {
    return std::string(orv::sti::kClassKey) + "\\" + instance;
}

// Adds to an existing key: values that are empty here keep what the key already holds.
void StiDeviceKey::Write() const {
    HKEY key;
    const std::string path = StiClassKeyPath(instance);
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    SetText(key, "DriverDesc", description);
    SetText(key, "ProviderName", provider);
    SetText(key, "Vendor", vendor);
    SetText(key, "FriendlyName", friendlyName.empty() ? description : friendlyName);
    SetText(key, "StiVendor", stiVendor);
    SetText(key, "StiLocalName", stiLocalName);
    SetText(key, "DeviceID", deviceId);
    RegCloseKey(key);
    if (isisDriverName.empty() && escapeName.empty()) return;
    HKEY data;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, (path + "\\DeviceData").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data,
                    nullptr);
    SetText(data, "ISISDriverName", isisDriverName);
    SetText(data, "EscapeName", escapeName);
    RegCloseKey(data);
}

}  // namespace orvtest
