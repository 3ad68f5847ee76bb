#include "OrvDll.h"

#include "SharedLibrary.h"
#include "orv/HResultMap.h"

namespace orv {

int32_t LastErrorAsHresult() { return HresultFromWin32(static_cast<int32_t>(GetLastError())); }

COrvDll::~COrvDll() {
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

int32_t COrvDll::load_with(Loader loader) {
    if (m_hModule) return 0;
    char path[MAX_PATH] = {};
    const char* text = dll_path(path);
    HMODULE module = loader(text);
    if (!module) return LastErrorAsHresult();
    m_hModule = module;
    return resolve();
}

static HMODULE PlainLoad(const char* path) { return LoadLibraryA(path); }
static HMODULE SharedLoad(const char* path) { return LoadSharedLibrary(path); }

int32_t COrvDll::load() { return load_with(PlainLoad); }
int32_t COrvDll2::load() { return load_with(SharedLoad); }

int32_t COrvDll::unload() {
    int32_t result = 0;
    if (m_hModule && !FreeLibrary(m_hModule)) result = LastErrorAsHresult();
    m_hModule = nullptr;
    return result;
}

}  // namespace orv
