// The installed folder's feeder settings file (the interim Hopper.dll reads
// the feeder side's host values from it), written for a test and put back
// after it.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvtest {

class FeederSettingsFile {
public:
    static constexpr const char* kProductFolder = "C:\\Program Files\\Norvi Electronics\\PLT470\\";
    static constexpr const char* kFileName = "HopperStandIn.ini";

    FeederSettingsFile() : m_path(std::string(kProductFolder) + kFileName) {
        std::ifstream in(m_path, std::ios::binary);
        m_saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~FeederSettingsFile() { std::ofstream(m_path, std::ios::binary) << m_saved; }
    FeederSettingsFile(const FeederSettingsFile&) = delete;
    FeederSettingsFile& operator=(const FeederSettingsFile&) = delete;

    // "TAG=VALUE" lines of the host tags.
    void Write(const std::vector<std::string>& lines) {
        std::ofstream file(m_path, std::ios::binary);
        file << "[HostTags]\r\n";
        for (const std::string& line : lines) file << line << "\r\n";
    }

private:
    std::string m_path;
    std::string m_saved;
};

}  // namespace orvtest
