/*
 * Reads the simulated host scanner's settings from one registry key under HKEY_CURRENT_USER, and
 * writes or deletes single values there. Each read or write opens the key anew with only the
 * rights it needs and closes it before returning. A missing key or value is no error and leaves
 * the caller's default standing, while a negative count or an unreadable list adds a line to
 * problems and reading goes on.
 */
#include "HostSettings.h"

#include <windows.h>

#include "SheetPlan.h"

namespace hostdriver {

namespace {
class Key {
public:
    Key(const std::string& path, REGSAM access) {
        // A failed open leaves the handle null, so later reads return false just as they do for a
        // missing value.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    ~Key() {
        if (m_key) RegCloseKey(m_key);
    }
    // A copy would close the same handle twice.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return m_key; }

    bool Dword(const char* name, int* out) const {
        DWORD type = 0, value = 0, size = sizeof value;
        if (!m_key || RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            return false;
        if (type != REG_DWORD) return false;
        *out = static_cast<int>(value);
        return true;
    }
    bool Text(const char* name, std::string* out) const {
        char buffer[4096] = {};
        // One byte of the zeroed buffer is held back, because the registry may store a text
        // without its terminator. A text over 4095 bytes fails the query and counts as absent.
        DWORD type = 0, size = sizeof buffer - 1;
        if (!m_key || RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
            return false;
        if (type != REG_SZ) return false;
        *out = buffer;
        return true;
    }

private:
    HKEY m_key = nullptr;
};

void ReadCount(const Key& key, const char* name, int* out, std::string* problems) {
    int value = 0;
    if (!key.Dword(name, &value)) return;
    // A DWORD from 0x80000000 up turns negative in Dword's cast: 4294967295 arrives here as -1.
    if (value < 0) {
        *problems += std::string(name) + " is negative\n";
        return;
    }
    *out = value;
}

void ReadList(const Key& key, const char* name, std::set<int>* out, std::string* problems) {
    std::string text;
    if (!key.Text(name, &text)) return;
    if (!ParseSheetList(text, out)) *problems += std::string(name) + " is no list of sheets: " + text + "\n";
}
}  // namespace

HostSettings HostSettingsKey::Read() const {
    HostSettings s;
    const Key key(KeyPath(), KEY_READ);
    ReadCount(key, kValueSheets, &s.sheets, &s.problems);
    ReadCount(key, kValueJamSheet, &s.jamSheet, &s.problems);
    ReadCount(key, kValueDoubleFeedSheet, &s.doubleFeedSheet, &s.problems);
    ReadList(key, kValueJobSeparators, &s.jobSeparators, &s.problems);
    ReadList(key, kValueBarcodes, &s.barcodes, &s.problems);
    std::string name;
    if (key.Text(kValueName, &name) && !name.empty()) s.name = name;
    return s;
}

int HostSettingsKey::ReadButtons() const {
    const Key key(KeyPath(), KEY_READ);
    int buttons = 0;
    // The result can be ignored: on failure Dword leaves buttons at 0.
    key.Dword(kValueButtons, &buttons);
    return buttons;
}

std::string HostSettingsKey::ReadTags() const {
    const Key key(KeyPath(), KEY_READ);
    std::string tags;
    key.Text(kValueTags, &tags);
    return tags;
}

void HostSettingsKey::WriteSheets(int sheets) const {
    HKEY key = nullptr;
    // Unlike the readers, this creates the key when it is absent.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    const DWORD value = static_cast<DWORD>(sheets);
    RegSetValueExA(key, kValueSheets, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void HostSettingsKey::ClearFault(const char* value) const {
    const Key key(KeyPath(), KEY_SET_VALUE);
    if (key.get()) RegDeleteValueA(key.get(), value);
}

}  // namespace hostdriver
