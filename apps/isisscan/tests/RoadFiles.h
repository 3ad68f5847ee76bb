// The roads' files: a folder of the temporary folder for isisscan's pages,
// a file's bytes, a baseline little-endian TIFF's directory entries and
// strip read back, and lines added to the installed PFS.ini for a while.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "KeptFile.h"

namespace orvtest {

// The folder `name` in the temporary folder (made when missing), with a
// trailing backslash.
inline std::string TempFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A baseline little-endian TIFF: its directory entries (value or offset) and bytes.
struct Tiff {
    std::map<uint16_t, uint32_t> fields;
    std::vector<uint8_t> bytes;
    bool ok = false;

    uint32_t Rational(uint16_t tag) const {
        const auto it = fields.find(tag);
        if (it == fields.end() || it->second + 8 > bytes.size()) return 0;
        uint32_t n, d;
        std::memcpy(&n, &bytes[it->second], 4);
        std::memcpy(&d, &bytes[it->second + 4], 4);
        return d ? n / d : 0;
    }
    uint32_t Field(uint16_t tag) const {
        const auto it = fields.find(tag);
        return it == fields.end() ? 0xFFFFFFFF : it->second;
    }
    const uint8_t* Strip() const { return bytes.data() + fields.at(273); }
};

inline Tiff ReadTiff(const std::string& path) {
    Tiff t;
    t.bytes = ReadAll(path);
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(t.bytes[at] | t.bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (t.bytes.size() < 8 || t.bytes[0] != 'I' || t.bytes[1] != 'I' || u16(2) != 42) return t;
    const uint32_t ifd = u32(4);
    if (ifd + 2 > t.bytes.size()) return t;
    const uint32_t count = u16(ifd);
    if (ifd + 2 + 12 * count > t.bytes.size()) return t;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t type = u16(e + 2), items = u32(e + 4);
        t.fields[static_cast<uint16_t>(u16(e))] = (type == 3 && items == 1) ? u16(e + 8) : u32(e + 8);
    }
    t.ok = t.fields.count(273) && t.fields.count(279) && t.fields[273] + t.fields[279] <= t.bytes.size();
    return t;
}

// The installed PFS.ini with lines added for a test, put back after it (every
// program that loads the installed stack holds the roads' lock, so none reads
// it meanwhile).
class InstalledPfsIni {
public:
    explicit InstalledPfsIni(const std::vector<std::string>& lines) {
        // Right after the [PFS] line: other sections may follow it.
        std::string text = m_kept.bytes();
        std::string added;
        for (const std::string& line : lines) added += line + "\r\n";
        const std::size_t header = text.find("[PFS]");
        const std::size_t next = header == std::string::npos ? std::string::npos : text.find('\n', header);
        if (next == std::string::npos) {
            if (!text.empty() && text.back() != '\n') text += "\r\n";
            text += "[PFS]\r\n" + added;
        } else {
            text.insert(next + 1, added);
        }
        std::ofstream(m_kept.path(), std::ios::binary) << text;
    }
    InstalledPfsIni(const InstalledPfsIni&) = delete;
    InstalledPfsIni& operator=(const InstalledPfsIni&) = delete;

private:
    const KeptFile m_kept{"C:\\Program Files\\Norvi Electronics\\PLT470\\PFS.ini"};
};

}  // namespace orvtest
