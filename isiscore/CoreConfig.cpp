/*
 * Answers questions about the core's configuration from the ini file at m_iniPath, where each key
 * brings its own fallback for a missing entry. GetInt and GetString ask the profile functions on
 * every call; the derived values add a parser, a path or a test of the loaded modules. Only the
 * flatbed suffix is kept in the object once read. CoreConfig() builds the shared object at its
 * first call.
 */
#include "CoreConfig.h"

#include <windows.h>

#include <memory>

#include "CorePaths.h"
#include "InfoLog.h"
#include "ProcessProbes.h"
#include "Registry.h"

namespace orv::core {

namespace {
constexpr int kWithFlatbedMaxChars = 127;
}

CCoreConfig::CCoreConfig(std::string iniPath, std::string folder)
    : m_iniPath(std::move(iniPath)), m_folder(std::move(folder)) {}

int CCoreConfig::GetInt(const PfsIntKey& key) const {
    return static_cast<int>(GetPrivateProfileIntA(kPfsSection, key.name, key.fallback, m_iniPath.c_str()));
}

std::string CCoreConfig::GetString(const PfsStringKey& key) const {
    // The key sets the room: a longer value is cut to bufferChars - 1 characters, and n counts
    // what was copied without the terminator.
    std::vector<char> buffer(key.bufferChars, '\0');
    DWORD n = GetPrivateProfileStringA(kPfsSection, key.name, key.fallback, buffer.data(),
                                       static_cast<DWORD>(buffer.size()), m_iniPath.c_str());
    return std::string(buffer.data(), n);
}

std::vector<int32_t> CCoreConfig::ResolutionList() const { return ParseResolutionList(GetString(kResolutionFlatbed)); }

TextRational CCoreConfig::MaximumWidth() const { return ParseRationalText(GetString(kMaximumWidthInch)); }

TextRational CCoreConfig::MaximumLength() const { return ParseRationalText(GetString(kMaximumLengthInch)); }


uint32_t CCoreConfig::NoticeYears() const {
    return PackNoticeYears(GetInt(kCopyrightYearStart), GetInt(kCopyrightYearEnd));
}

std::string CCoreConfig::DriverIniLocation() const {
    std::string path;
    switch (GetInt(kDriverIniFileLocationType)) {
    case 1: {
        char shared[kPathChars] = {};
        // When the shared folder cannot be found the path stays empty, which sends the caller to
        // its own fallback.
        if (GetSharedFilesFolder(shared) == 0) path = JoinPath(shared, kSetscanIni);
        LogInfo("[DriverINIFileLocation(1)]%s", path.c_str());
        break;
    }
    case 2:
        path = JoinPath(WindowsFolder(), kSetscanIni);
        LogInfo("[DriverINIFileLocation(2)]%s", path.c_str());
        break;
    // Every value but 1 and 2 takes the path just as the ini file gives it.
    default:
        path = GetString(kDriverIniFileLocation);
        LogInfo("[DriverINIFileLocation(0)]%s", path.c_str());
        break;
    }
    return path;
}

std::string CCoreConfig::DefaultIniFile() const {
    return JoinPath(m_folder, IsKs3482vDriverLoaded() ? kDefaultIniForKs3482v : kDefaultIni);
}

bool CCoreConfig::IsChangeDefault(std::string* section, std::string* path) const {
    std::string candidate;
    bool exists = false;
    // The special file needs the SMP396 switch, the loaded driver and the file itself; if one is
    // lacking, the plain default ini is tried.
    if (GetInt(kSmp396) != 0 && IsKs3482vDriverLoaded()) {
        candidate = JoinPath(m_folder, kChangeDefaultIniForKs3482v);
        exists = GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    if (!exists) {
        candidate = JoinPath(m_folder, kDefaultIni);
        exists = GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Both are filled even when the answer is false; path then names the default ini that was not
    // found.
    if (section) *section = kChangeDefaultSection;
    if (path) *path = candidate;
    if (exists) {
        LogTrace("IsChangeDefault() return true");
        LogTrace("section is %s", kChangeDefaultSection);
        LogTrace("path is %s", candidate.c_str());
    }
    return exists;
}

const std::string& CCoreConfig::with_flatbed() {
    if (m_withFlatbedRead) return m_withFlatbed;
    // A flag of its own marks the read, since an empty suffix is a possible value too.
    m_withFlatbedRead = true;
    m_withFlatbed = GetString(kWithName).substr(0, kWithFlatbedMaxChars);
    // Only the default suffix is replaced, so another one set in the ini file stays and costs no
    // folder search.
    if (EqualsNoCase(m_withFlatbed, kDefaultWithName) && SeveralFlatbedDriversInstalled()) {
        m_withFlatbed = IsEarlierUnitLoaded() ? "w/PLT360" : "w/PLT470";
        LogTrace("special in with_flatbed() return %s", m_withFlatbed.c_str());
    }
    return m_withFlatbed;
}

bool CCoreConfig::SeveralFlatbedDriversInstalled() const {
    size_t slash = m_folder.find_last_of("\\/");
    if (slash == std::string::npos) return false;
    // For a core in C:\Drv\A this lists C:\Drv\*, which includes the core's own folder; hence the
    // count must exceed 1.
    std::string pattern = JoinPath(m_folder.substr(0, slash), "*");
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        LogError("FindFirstFile() error %d", static_cast<int>(GetLastError()));
        return false;
    }
    int count = 0;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (ContainsNoCase(entry.cFileName, "PLT") || ContainsNoCase(entry.cFileName, "xb360"))) {
            ++count;
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return count > 1;
}

CCoreConfig& CoreConfig() {
    static std::unique_ptr<CCoreConfig> config;
    if (!config) {
        // The folder is taken once, so SetCoreModule has to come before the first call; a later
        // one no longer moves the configuration.
        std::string folder = CoreFolder();
        config = std::make_unique<CCoreConfig>(JoinPath(folder, kPfsFileName), folder);
        LogTrace("ini file path is %s", config->IniPath().c_str());
    }
    return *config;
}

}  // namespace orv::core
