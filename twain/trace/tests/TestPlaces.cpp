/*
 * Builds the places on disk that the tests run against and clears them away again. SourceFolder
 * creates an install folder named after the process id with the base folder inside it;
 * SetscanSection writes to the real setscan.ini in the Windows folder. Both clean up in their
 * destructors, so their lifetime bounds what a test leaves behind.
 */
#include "TestPlaces.h"

#include "RegistryGuard.h"

namespace twaintest {

SourceFolder::SourceFolder(const std::string& base) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    m_places.installFolder = std::string(temp) + "twain_trace_" + std::to_string(GetCurrentProcessId()) + "\\";
    m_places.baseName = base;
    CreateDirectoryA(m_places.installFolder.c_str(), nullptr);
    CreateDirectoryA(m_places.Folder().c_str(), nullptr);
}

SourceFolder::~SourceFolder() {
    const std::string folder = m_places.Folder();
    DeleteFileA(m_places.PfsIni().c_str());
    DeleteFileA(m_places.MagpiePath().c_str());
    RemoveDirectoryA(folder.c_str());
    // Only an empty directory can be removed, so while a second SourceFolder still has its base
    // folder here this call does nothing, and the last one takes the install folder away.
    RemoveDirectoryA(m_places.installFolder.c_str());
}

void SourceFolder::SetPfs(const char* key, const char* value) {
    WritePrivateProfileStringA("PFS", key, value, m_places.PfsIni().c_str());
}

bool SourceFolder::CopyBesideProgram(const char* fileName, const char* asName) {
    return CopyFileA((orvtest::ProgramFolder() + fileName).c_str(), (m_places.Folder() + asName).c_str(), FALSE) != 0;
}

SetscanSection::SetscanSection(std::string section) : m_section(std::move(section)) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    m_path = std::string(windows) + "\\setscan.ini";
}

SetscanSection::~SetscanSection() { WritePrivateProfileStringA(m_section.c_str(), nullptr, nullptr, m_path.c_str()); }

void SetscanSection::Set(const char* key, const char* value) {
    WritePrivateProfileStringA(m_section.c_str(), key, value, m_path.c_str());
}

}  // namespace twaintest
