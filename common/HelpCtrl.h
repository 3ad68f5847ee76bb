// The help holder: the maker's help library orvhelp.dll, found by the
// shared-library search, or none (WinHelp then) when that library is absent.
#pragma once

#include <windows.h>

namespace orv {

class CHelpCtrl {
public:
    // Loads orvhelp.dll; a missing library leaves the WinHelp fallback.
    CHelpCtrl();
    ~CHelpCtrl();
    CHelpCtrl(const CHelpCtrl&) = delete;
    CHelpCtrl& operator=(const CHelpCtrl&) = delete;

    // Shows one topic of the help file: the library is told the module and
    // language first. The entry points are looked up at each use.
    BOOL ShowHelp(HWND window, HMODULE helpModule, WORD language, const char* helpFile, UINT command,
                  ULONG_PTR data);

    bool HasLibrary() const { return m_library != nullptr; }
    // An entry point of the loaded library, or null.
    template <typename Fn>
    Fn Bind(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(Entry(name)));
    }

private:
    FARPROC Entry(const char* name) const;

    HMODULE m_library = nullptr;
};

}  // namespace orv
