// Presence-only libraries beside the test program, loaded for one scope:
// "KelvoCore.dll" and "twpix32.dll", which change what the mode list writes.
#pragma once

#include <windows.h>

#include <string>

namespace orvtest {

class LoadedDouble {
public:
    // `name` null loads nothing.
    explicit LoadedDouble(const char* name);
    ~LoadedDouble();
    LoadedDouble(const LoadedDouble&) = delete;
    LoadedDouble& operator=(const LoadedDouble&) = delete;

private:
    HMODULE m_module = nullptr;
};

}  // namespace orvtest
