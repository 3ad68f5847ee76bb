// The simulated host scanner's settings key (HKCU "Software\ISIS Simulated
// Host\KS3482V"): what its hopper holds, its faults, and the tag values it
// starts with ("Tags", the feeder side's host values). The guard starts the
// test from the host's defaults (an empty hopper) and puts the key back as it
// was.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvtest {

class HostScannerSettings {
public:
    static constexpr const char* kKey = "Software\\ISIS Simulated Host\\KS3482V";

    HostScannerSettings() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            m_existed = true;
            for (DWORD i = 0;; ++i) {
                char name[256];
                DWORD nameSize = sizeof name, type = 0, size = 0;
                if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
                Value v{name, type, std::vector<BYTE>(size)};
                nameSize = sizeof name;
                if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, v.data.data(), &size) == ERROR_SUCCESS)
                    m_saved.push_back(v);
            }
            RegCloseKey(key);
        }
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    }
    ~HostScannerSettings() {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        if (!m_existed) return;
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        for (const Value& v : m_saved)
            RegSetValueExA(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
        RegCloseKey(key);
    }
    HostScannerSettings(const HostScannerSettings&) = delete;
    HostScannerSettings& operator=(const HostScannerSettings&) = delete;

    // The host tag values ("TAG=VALUE" lines) the driver starts with at its next load.
    void Tags(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + ";";
        Text("Tags", text);
    }
    void Dword(const char* name, DWORD value) {
        Set(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    void Text(const char* name, const std::string& text) {
        Set(name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    }
    // A DWORD value, -1 when absent.
    long ReadDword(const char* name) const {
        DWORD value = 0, size = sizeof value;
        if (RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
            return -1;
        return static_cast<long>(value);
    }

private:
    struct Value {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    void Set(const char* name, DWORD type, const BYTE* data, DWORD size) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExA(key, name, 0, type, data, size);
        RegCloseKey(key);
    }

    bool m_existed = false;
    std::vector<Value> m_saved;
};

}  // namespace orvtest
