// A data source's folder of its own for the tests: "<temp install>\<base>\",
// with PFS.ini keys and files put there, removed again at the end.
#pragma once

#include <windows.h>

#include <string>

#include "OpenPresets.h"

namespace twaintest {

class SourceFolder {
public:
    explicit SourceFolder(const std::string& base);
    ~SourceFolder();
    SourceFolder(const SourceFolder&) = delete;
    SourceFolder& operator=(const SourceFolder&) = delete;

    const orv::twain::SourcePlaces& places() const { return m_places; }
    void SetPfs(const char* key, const char* value);
    // Copies a file that lies beside the test program into the folder under a name.
    bool CopyBesideProgram(const char* fileName, const char* asName);

private:
    orv::twain::SourcePlaces m_places;
};

// setscan.ini in the Windows folder, section [section]; the section goes at the end.
class SetscanSection {
public:
    explicit SetscanSection(std::string section);
    ~SetscanSection();
    void Set(const char* key, const char* value);

private:
    std::string m_section;
    std::string m_path;
};

}  // namespace twaintest
