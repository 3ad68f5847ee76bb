// A library of the maker's that a module keeps loaded while any of its objects
// needs it: the first user loads it, the last one frees it. Loading and
// freeing happen in those calls, never under the loader lock of DllMain.
#pragma once

#include <windows.h>

namespace orv {

class CCountedSharedLibrary {
public:
    // name: a bare file name, found by LoadSharedLibrary.
    explicit CCountedSharedLibrary(const char* name);
    // At module end nothing is freed: a user still counted is the process ending.
    ~CCountedSharedLibrary();
    CCountedSharedLibrary(const CCountedSharedLibrary&) = delete;
    CCountedSharedLibrary& operator=(const CCountedSharedLibrary&) = delete;

    // One more user; the first loads the library (a missing one stays missing).
    void Acquire();
    // One user less; the last frees the library.
    void Release();

    HMODULE module();
    int users();

private:
    const char* m_name;
    CRITICAL_SECTION m_cs;
    int m_users = 0;
    HMODULE m_module = nullptr;
};

}  // namespace orv
