/*
 * Gives the core's tests their surroundings: a folder beside the test program with fresh copies of
 * the libraries, a core object loaded from it, and registry values that go away with their holder.
 * The path from MakeCoreFolder can be handed to CLoadedCore, which loads magpie.dll there and gets
 * the object from its CreateISISCore export. That object runs code of the module, so it is
 * released before the library is unloaded. Failed set-up steps are reported as gtest failures, not
 * as return values.
 */
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orvtest {

std::string TestFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Deletes the plain files of an existing folder but leaves its subfolders. magpie.dll is added to
// the list here, so callers name just the other files.
std::string MakeCoreFolder(const std::string& name, const std::vector<std::string>& files) {
    std::string folder = TestFolder() + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + entry.cFileName).c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    std::vector<std::string> all = files;
    all.push_back("magpie.dll");
    for (const std::string& file : all) {
        EXPECT_TRUE(CopyFileA((TestFolder() + file).c_str(), (folder + "\\" + file).c_str(), FALSE)) << file;
    }
    return folder;
}

void WriteTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the callers' \r\n as it is; text mode would write \r\r\n.
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

CLoadedCore::CLoadedCore(const std::string& folder) {
    // Takes the folder with or without its closing backslash; it must not be empty, since back()
    // needs a character.
    std::string path = folder + (folder.back() == '\\' ? "" : "\\") + "magpie.dll";
    m_module = LoadLibraryA(path.c_str());
    EXPECT_NE(nullptr, m_module) << path;
    if (!m_module) return;
    auto create = reinterpret_cast<orv::CreateISISCoreFn>(reinterpret_cast<void*>(Entry("CreateISISCore")));
    EXPECT_NE(nullptr, create);
    if (create) {
        EXPECT_EQ(S_OK, create(&m_core));
    }
}

void CLoadedCore::ReleaseCore() {
    if (m_core) m_core->Release();
    // Lets the destructor call this again after a test has done so, without a second Release.
    m_core = nullptr;
}

CLoadedCore::~CLoadedCore() {
    ReleaseCore();
    if (m_module) FreeLibrary(m_module);
}

// Opens the key rather than creating it, so an absent key stays absent; only the value is deleted.
CHkcuValue::~CHkcuValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, m_name.c_str());
        RegCloseKey(key);
    }
}

void CHkcuValue::SetDword(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             &key, nullptr));
    RegSetValueExA(key, m_name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

void CHkcuValue::SetString(const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             &key, nullptr));
    // The size of a REG_SZ value includes the closing null, hence the + 1.
    RegSetValueExA(key, m_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

}  // namespace orvtest
