// Holders of one loaded library: load it, bind its entry points, free it again.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orv {

// Win32 error as the holders report it (see orv/HResultMap.h).
int32_t LastErrorAsHresult();

class COrvDll {
public:
    COrvDll() = default;
    virtual ~COrvDll();
    COrvDll(const COrvDll&) = delete;
    COrvDll& operator=(const COrvDll&) = delete;

    // Binds the derived class's entry points in its fixed order; stops at the
    // first missing name with that error (the ones bound before keep their address).
    virtual int32_t resolve() = 0;
    // The text to load: written into the zeroed buffer of 260 characters, or a constant.
    virtual const char* dll_path(char* buffer) = 0;

    // 0 at once when already loaded; else loads with LoadLibrary and resolves.
    int32_t load();
    int32_t unload();

    HMODULE module() const { return m_hModule; }
    bool loaded() const { return m_hModule != nullptr; }

protected:
    using Loader = HMODULE (*)(const char* path);
    int32_t load_with(Loader loader);

    // Looks up one entry point; false (with the error kept for resolve) when missing.
    template <typename Fn>
    bool bind(Fn& slot, const char* name) {
        slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_hModule, name)));
        return slot != nullptr;
    }

    HMODULE m_hModule = nullptr;
};

// Same holder, but a bare file name is found through LoadSharedLibrary.
class COrvDll2 : public COrvDll {
public:
    int32_t load();
};

}  // namespace orv
