// The core's configuration: [PFS] of PFS.ini beside the core, with its
// defaults, and the values derived from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ConfigText.h"
#include "PfsKeys.h"

namespace orv::core {

class CCoreConfig {
public:
    // iniPath: the PFS.ini to read; folder: the core's own folder.
    CCoreConfig(std::string iniPath, std::string folder);

    int GetInt(const PfsIntKey& key) const;
    std::string GetString(const PfsStringKey& key) const;

    const std::string& IniPath() const { return m_iniPath; }
    const std::string& Folder() const { return m_folder; }

    std::vector<int32_t> ResolutionList() const;
    TextRational MaximumWidth() const;
    TextRational MaximumLength() const;
    uint32_t NoticeYears() const;
    // The driver ini file of the profile handlers; empty lets the caller fall
    // back to the driver module's own profile file.
    std::string DriverIniLocation() const;
    // The ini file of default values (SMP396); its existence is not tested.
    std::string DefaultIniFile() const;
    // Whether a file of changed defaults exists; *section and *path name it.
    bool IsChangeDefault(std::string* section, std::string* path) const;
    // The flatbed suffix of scanner names, read once per object.
    const std::string& with_flatbed();
    // More than one flatbed driver folder beside the core's own folder.
    bool SeveralFlatbedDriversInstalled() const;

private:
    std::string m_iniPath;
    std::string m_folder;
    bool m_withFlatbedRead = false;
    std::string m_withFlatbed;
};

// The module's configuration: the core's folder + "\PFS.ini", built once.
CCoreConfig& CoreConfig();

}  // namespace orv::core
