// Helpers of the core's tests: loading magpie.dll from a folder, laying out
// folders with some of the doubles, and HKCU values.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "orv/IsisCore.h"

namespace orvtest {

// The folder of the test program, with a trailing backslash.
std::string TestFolder();

// A folder below the test program holding magpie.dll and the named files
// (copied from beside the test program), emptied first.
std::string MakeCoreFolder(const std::string& name, const std::vector<std::string>& files);
void WriteTextFile(const std::string& path, const std::string& text);

// One loaded copy of magpie.dll and one core object from it.
class CLoadedCore {
public:
    explicit CLoadedCore(const std::string& folder);
    ~CLoadedCore();
    CLoadedCore(const CLoadedCore&) = delete;
    CLoadedCore& operator=(const CLoadedCore&) = delete;

    HMODULE module() const { return m_module; }
    orv::IISISCore* core() const { return m_core; }
    FARPROC Entry(const char* name) const { return GetProcAddress(m_module, name); }
    // Drops the core object (the driver module's final Release).
    void ReleaseCore();

private:
    HMODULE m_module = nullptr;
    orv::IISISCore* m_core = nullptr;
};

// HKCU values of one key, removed again when the holder ends.
class CHkcuValue {
public:
    CHkcuValue(std::string key, std::string name) : m_key(std::move(key)), m_name(std::move(name)) {}
    ~CHkcuValue();
    void SetDword(DWORD value);
    void SetString(const std::string& text);

private:
    std::string m_key;
    std::string m_name;
};

}  // namespace orvtest
