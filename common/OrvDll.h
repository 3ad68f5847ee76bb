// Holders of one loaded library: load it, bind its entry points, free it again.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orv {

// Win32 error as the holders report it (see orv/HResultMap.h).
int32_t LastErrorAsHresult();

// `Char` is the text of the library's path: char in the single-byte build,
// wchar_t in the service tool's wide build.
template <typename Char>
class BasicOrvDll {
public:
    BasicOrvDll() = default;
    virtual ~BasicOrvDll();
    BasicOrvDll(const BasicOrvDll&) = delete;
    BasicOrvDll& operator=(const BasicOrvDll&) = delete;

    // Binds the derived class's entry points in its fixed order; stops at the
    // first missing name with that error (the ones bound before keep their address).
    virtual int32_t resolve() = 0;
    // The text to load: written into the zeroed buffer of 260 characters, or a constant.
    virtual const Char* dll_path(Char* buffer) = 0;

    // 0 at once when already loaded; else loads with LoadLibrary and resolves.
    int32_t load();
    int32_t unload();

    HMODULE module() const { return m_hModule; }
    bool loaded() const { return m_hModule != nullptr; }

protected:
    using Loader = HMODULE (*)(const Char* path);
    int32_t load_with(Loader loader);

    // Looks up one entry point; false (with the error kept for resolve) when missing.
    template <typename Fn>
    bool bind(Fn& slot, const char* name) {
        slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_hModule, name)));
        return slot != nullptr;
    }

    HMODULE m_hModule = nullptr;
};

extern template class BasicOrvDll<char>;
extern template class BasicOrvDll<wchar_t>;

using COrvDll = BasicOrvDll<char>;
using COrvDllW = BasicOrvDll<wchar_t>;

// Same holder, but a bare file name is found through LoadSharedLibrary.
class COrvDll2 : public COrvDll {
public:
    int32_t load();
};

}  // namespace orv
