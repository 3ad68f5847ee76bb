// Test helpers: snapshot a registry key and put it back, and lay out files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvtest {

// Remembers every value of one HKLM key (or that it did not exist) and restores
// exactly that on destruction.
class RegistryKeyGuard {
public:
    explicit RegistryKeyGuard(std::string keyPath);
    ~RegistryKeyGuard();

private:
    struct Value {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    std::string m_keyPath;
    bool m_existed = false;
    std::vector<Value> m_values;
};

// Remembers one value of an HKLM key (or that it did not exist) and puts back
// only that value: the key's other values, which other test programs may be
// pointing at their own doubles meanwhile, are never touched.
class RegistryValueGuard {
public:
    RegistryValueGuard(std::string keyPath, std::string valueName);
    ~RegistryValueGuard();
    RegistryValueGuard(const RegistryValueGuard&) = delete;
    RegistryValueGuard& operator=(const RegistryValueGuard&) = delete;

private:
    std::string m_keyPath;
    std::string m_valueName;
    bool m_existed = false;
    DWORD m_type = 0;
    std::vector<BYTE> m_data;
};

// A current user's DWORD value set for the guard's life and put back as it
// was (removed when it did not exist).
class HkcuDwordSwitch {
public:
    HkcuDwordSwitch(const char* keyPath, const char* valueName, DWORD value);
    ~HkcuDwordSwitch();
    HkcuDwordSwitch(const HkcuDwordSwitch&) = delete;
    HkcuDwordSwitch& operator=(const HkcuDwordSwitch&) = delete;

private:
    std::string m_value;
    HKEY m_key = nullptr;
    DWORD m_saved = 0;
    bool m_existed = false;
};

// For its life, one predefined root (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)
// of this process is a key of its own below the real HKCU (RegOverridePredefKey),
// holding a copy of the values of the keys named (not their subkeys): what the
// test changes there, the code under test in this process reads and no other
// process sees. Each such root starts from the machine's values again.
class RegistryRootOfItsOwn {
public:
    RegistryRootOfItsOwn(HKEY root, std::vector<std::string> copiedKeys);
    ~RegistryRootOfItsOwn();
    RegistryRootOfItsOwn(const RegistryRootOfItsOwn&) = delete;
    RegistryRootOfItsOwn& operator=(const RegistryRootOfItsOwn&) = delete;

    bool active() const { return m_active; }

private:
    HKEY m_root;
    std::string m_path;
    bool m_active = false;
};

void SetHklmString(const std::string& keyPath, const char* valueName, const std::string& text);
void SetHklmDword(const std::string& keyPath, const char* valueName, DWORD value);
void DeleteHklmValue(const std::string& keyPath, const char* valueName);
void DeleteHklmKey(const std::string& keyPath);

// The folder of the running test program, with a trailing backslash.
std::string ProgramFolder();
// Creates the folders of a path (the last part is taken as a file name).
void MakeFoldersFor(const std::string& filePath);
// Copies a file beside the test program to a new place, creating folders.
void CopyFixture(const std::string& fixtureName, const std::string& target);
std::string ModulePath(HMODULE module);
std::string ReadWholeFile(const std::string& path);

}  // namespace orvtest
