// The area dialog's help: the maker's help library orvhelp.dll, found by the
// shared-library search, or the system's WinHelp when that library is absent.
#pragma once

#include <windows.h>

namespace orv::core {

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

private:
    FARPROC Entry(const char* name) const;
    template <typename Fn>
    Fn Bind(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(Entry(name)));
    }

    HMODULE m_library = nullptr;
};

}  // namespace orv::core
