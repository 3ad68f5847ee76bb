/*
 * Loads a library, keeps its handle and has the derived class bind its entry points through
 * resolve(). The two load() forms differ only in the loader function they pass to load_with().
 */
#include "OrvDll.h"

#include "SharedLibrary.h"
#include "orv/HResultMap.h"

namespace orv {

int32_t LastErrorAsHresult() { return HresultFromWin32(static_cast<int32_t>(GetLastError())); }

template <typename Char>
BasicOrvDll<Char>::~BasicOrvDll() {
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

template <typename Char>
int32_t BasicOrvDll<Char>::load_with(Loader loader) {
    // Loading again while a handle is held succeeds at once, without another resolve().
    if (m_hModule) return 0;
    Char path[MAX_PATH] = {};
    const Char* text = dll_path(path);
    HMODULE module = loader(text);
    if (!module) return LastErrorAsHresult();
    m_hModule = module;
    // A failed resolve() leaves the handle stored; unload() or the destructor frees it.
    return resolve();
}

static HMODULE PlainLoad(const char* path) { return LoadLibraryA(path); }
static HMODULE PlainLoad(const wchar_t* path) { return LoadLibraryW(path); }
static HMODULE SharedLoad(const char* path) { return LoadSharedLibrary(path); }

template <typename Char>
int32_t BasicOrvDll<Char>::load() {
    // The typed pointer picks the PlainLoad overload that matches Char.
    HMODULE (*plain)(const Char*) = PlainLoad;
    return load_with(plain);
}

int32_t COrvDll2::load() { return load_with(SharedLoad); }

template <typename Char>
int32_t BasicOrvDll<Char>::unload() {
    int32_t result = 0;
    if (m_hModule && !FreeLibrary(m_hModule)) result = LastErrorAsHresult();
    // Cleared even when FreeLibrary fails, so the destructor does not free it a second time.
    m_hModule = nullptr;
    return result;
}

template class BasicOrvDll<char>;
template class BasicOrvDll<wchar_t>;

}  // namespace orv
