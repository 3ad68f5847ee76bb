/*
 * Saves registry state and puts it back around a test, and lays out and reads the files tests use.
 * The guards take their snapshot in the constructor and write it back in the destructor, so a
 * guard has to be made before the test's first change to what it covers. RegistryRootOfItsOwn
 * works differently: it copies the values of chosen keys below HKCU and points a predefined root
 * there for this process. The HKLM setters and deleters go through the predefined handle, so while
 * HKLM is redirected they act on that copy.
 */
#include "RegistryGuard.h"

#include <gtest/gtest.h>

namespace orvtest {

// A missing key leaves m_existed false and the list empty, which tells the destructor to remove
// the key again.
RegistryKeyGuard::RegistryKeyGuard(std::string keyPath) : m_keyPath(std::move(keyPath)) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    m_existed = true;
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameLen = sizeof(name);
        DWORD type = 0, dataLen = 0;
        // Without a data buffer this call gives only the name, type and data size; the second call
        // then fills a buffer of that size.
        if (RegEnumValueA(key, i, name, &nameLen, nullptr, &type, nullptr, &dataLen) != ERROR_SUCCESS) break;
        Value v{std::string(name, nameLen), type, std::vector<BYTE>(dataLen)};
        // The first call replaced nameLen with the name's length, not counting the terminating
        // null. Without this reset the second call would find the buffer too small.
        nameLen = sizeof(name);
        RegEnumValueA(key, i, name, &nameLen, nullptr, &type, v.data.data(), &dataLen);
        m_values.push_back(std::move(v));
    }
    RegCloseKey(key);
}

RegistryKeyGuard::~RegistryKeyGuard() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    // Drop whatever the test left, then put the snapshot back.
    for (;;) {
        char name[16384];
        DWORD nameLen = sizeof(name);
        // Index 0 each time, because a delete renumbers the values that are left; counting up
        // would skip some.
        if (RegEnumValueA(key, 0, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // A value that cannot be deleted would stay at index 0 and keep this loop running for
        // ever.
        if (RegDeleteValueA(key, name) != ERROR_SUCCESS) break;
    }
    for (const Value& v : m_values)
        RegSetValueExA(key, v.name.empty() ? nullptr : v.name.c_str(), 0, v.type, v.data.data(),
                       static_cast<DWORD>(v.data.size()));
    RegCloseKey(key);
    if (!m_existed) RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_keyPath.c_str());
}

RegistryValueGuard::RegistryValueGuard(std::string keyPath, std::string valueName)
    : m_keyPath(std::move(keyPath)), m_valueName(std::move(valueName)) {
    DWORD size = 0;
    // RRF_NOEXPAND keeps a REG_EXPAND_SZ value's own type and its %variables%; otherwise the
    // expanded text would be saved and later written back.
    if (RegGetValueA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), m_valueName.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &m_type,
                     nullptr, &size) != ERROR_SUCCESS)
        return;
    m_data.resize(size);
    m_existed = RegGetValueA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), m_valueName.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                             &m_type, m_data.data(), &size) == ERROR_SUCCESS;
    // The size reported first may include room for a terminating null the stored data lacks, so
    // the buffer is cut to what was really read.
    m_data.resize(size);
}

RegistryValueGuard::~RegistryValueGuard() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (m_existed)
        RegSetValueExA(key, m_valueName.c_str(), 0, m_type, m_data.data(), static_cast<DWORD>(m_data.size()));
    else
        RegDeleteValueA(key, m_valueName.c_str());
    RegCloseKey(key);
}

namespace {
// Every value of `from` into `to` (subkeys are not copied).
void CopyValues(HKEY from, HKEY to) {
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameLen = sizeof(name);
        DWORD type = 0, dataLen = 0;
        if (RegEnumValueA(from, i, name, &nameLen, nullptr, &type, nullptr, &dataLen) != ERROR_SUCCESS) break;
        // The extra byte gives even a value without data a real buffer; dataLen still holds the
        // exact size that is written.
        std::vector<BYTE> data(dataLen + 1);
        nameLen = sizeof(name);
        if (RegEnumValueA(from, i, name, &nameLen, nullptr, &type, data.data(), &dataLen) != ERROR_SUCCESS) break;
        RegSetValueExA(to, nameLen ? name : nullptr, 0, type, data.data(), dataLen);
    }
}
}  // namespace

// The path holds both the root's kind and the process id, so an HKLM and an HKCU root, or two test
// programs, can exist side by side.
RegistryRootOfItsOwn::RegistryRootOfItsOwn(HKEY root, std::vector<std::string> copiedKeys)
    : m_root(root),
      m_path(std::string("Software\\orvtest\\") + (root == HKEY_CURRENT_USER ? "user_" : "machine_") +
             std::to_string(GetCurrentProcessId())) {
    RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());  // left by a program that ended early
    HKEY own = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &own, nullptr) !=
        ERROR_SUCCESS) {
        ADD_FAILURE() << "no key " << m_path;
        return;
    }
    // Copying has to come before the redirection, while `root` still leads to the real keys. A key
    // that does not open is skipped and is then absent from the copy too.
    for (const std::string& keyPath : copiedKeys) {
        HKEY from = nullptr, to = nullptr;
        if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &from) != ERROR_SUCCESS) continue;
        if (RegCreateKeyExA(own, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) ==
            ERROR_SUCCESS) {
            CopyValues(from, to);
            RegCloseKey(to);
        }
        RegCloseKey(from);
    }
    m_active = RegOverridePredefKey(root, own) == ERROR_SUCCESS;
    // The system keeps its own reference to the new root, so this handle can be closed while the
    // redirection lasts.
    RegCloseKey(own);
    if (!m_active) ADD_FAILURE() << "the predefined key was not redirected";
}

RegistryRootOfItsOwn::~RegistryRootOfItsOwn() {
    // Has to come first: with HKCU itself redirected, the path deleted next would be looked up
    // inside the substitute root.
    if (m_active) RegOverridePredefKey(m_root, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\orvtest");  // only when no other program's key is left
}

// A failure is recorded in the running test and null is returned; the caller closes the key.
static HKEY CreateKey(const std::string& keyPath) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                             &key, nullptr));
    return key;
}

void SetHklmString(const std::string& keyPath, const char* valueName, const std::string& text) {
    HKEY key = CreateKey(keyPath);
    // The stored size counts the terminating null: "C:\Folder" has 9 characters and is written as
    // 10 bytes.
    RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

// The old value is read before the new one is written. The key stays open for the object's life,
// so the destructor writes through the same handle.
HkcuDwordSwitch::HkcuDwordSwitch(const char* keyPath, const char* valueName, DWORD value) : m_value(valueName) {
    RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
    DWORD size = sizeof m_saved;
    m_existed = m_key && RegQueryValueExA(m_key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&m_saved), &size) == 0;
    if (m_key) RegSetValueExA(m_key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

HkcuDwordSwitch::~HkcuDwordSwitch() {
    if (!m_key) return;
    if (m_existed)
        RegSetValueExA(m_key, m_value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_saved), sizeof m_saved);
    else
        RegDeleteValueA(m_key, m_value.c_str());
    RegCloseKey(m_key);
}

void SetHklmDword(const std::string& keyPath, const char* valueName, DWORD value) {
    HKEY key = CreateKey(keyPath);
    RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

void DeleteHklmValue(const std::string& keyPath, const char* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, valueName);
    RegCloseKey(key);
}

// Removes the key with its values, but a key that has subkeys stays. The result is not reported.
void DeleteHklmKey(const std::string& keyPath) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath.c_str()); }

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\') + 1);
}

void MakeFoldersFor(const std::string& filePath) {
    // Starts at 3 to step over the drive's "C:\". For "C:\orvtest\s1\x.dll" it creates
    // "C:\orvtest" and then "C:\orvtest\s1", parents first because CreateDirectoryA makes one
    // level only. A folder that already exists just makes the call fail, which is ignored.
    for (size_t i = 3; i < filePath.size(); ++i)
        if (filePath[i] == '\\') CreateDirectoryA(filePath.substr(0, i).c_str(), nullptr);
}

// Overwrites an existing target. A failed ASSERT_TRUE leaves only this function, so the calling
// test goes on.
void CopyFixture(const std::string& fixtureName, const std::string& target) {
    MakeFoldersFor(target);
    ASSERT_TRUE(CopyFileA((ProgramFolder() + fixtureName).c_str(), target.c_str(), FALSE))
        << "copy to " << target << " failed: " << GetLastError();
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    // Sharing read, write and delete lets the file be opened while another process still has it
    // open for writing. A file that cannot be opened gives the same empty text as an empty one.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) text.append(chunk, got);
    CloseHandle(file);
    return text;
}

}  // namespace orvtest
