// Copies of the staged Glassbed.dll in folders of their own, beside the
// libraries a test chooses, and the factory of such a copy.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "orv/IsisCore.h"

namespace glassbedtest {

// The installed product folder of the test prefix, with a trailing backslash.
constexpr const char* kProductFolder = "C:\\Program Files\\Norvi Electronics\\PLT470\\";

// A folder under the temporary folder; the files copied into it go with it.
class CopyFolder {
public:
    explicit CopyFolder(const std::string& name);
    ~CopyFolder();
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;

    bool Copy(const std::string& source, const std::string& name);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

// Glassbed.dll of a copy folder, loaded for the object's life.
class GlassbedCopy {
public:
    explicit GlassbedCopy(const std::string& folder);
    ~GlassbedCopy();
    GlassbedCopy(const GlassbedCopy&) = delete;
    GlassbedCopy& operator=(const GlassbedCopy&) = delete;

    bool ready() const { return m_create != nullptr; }
    orv::CreateGlassbedFn create() const { return m_create; }
    // A new object, or null.
    orv::IOrvGlassbed* Create();

private:
    HMODULE m_module = nullptr;
    orv::CreateGlassbedFn m_create = nullptr;
};

}  // namespace glassbedtest
