/*
 * Walks the subkeys of a registry class key, handing each open one to the caller's test, with
 * helpers for reading a subkey's text values and matching its identifiers against a list.
 */
#include "ImageClassKeys.h"

#include <cstring>

namespace kestrel {

std::string QueryKeyText(HKEY key, const char* name, DWORD maxBytes) {
    // Registry text may be stored without its final null; the extra zero byte lets strnlen end
    // there.
    std::string text(maxBytes + 1, '\0');
    DWORD size = maxBytes, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string();
    text.resize(strnlen(text.c_str(), size));
    return text;
}

bool TakeClassSubkey(const char* classKey, const std::function<bool(HKEY subkey)>& take) {
    HKEY cls = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, classKey, 0, KEY_READ, &cls) != ERROR_SUCCESS) return false;
    bool taken = false;
    char name[MAX_PATH];
    for (DWORD i = 0; !taken; ++i) {
        DWORD nameChars = sizeof(name);
        if (RegEnumKeyExA(cls, i, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY sub = nullptr;
        if (RegOpenKeyExA(cls, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        // The handle is closed right after the test, so `take` must not keep it.
        taken = take(sub);
        RegCloseKey(sub);
    }
    RegCloseKey(cls);
    return taken;
}

bool IsListedId(const std::string& id, const std::vector<std::string>& ids) {
    for (const std::string& listed : ids)
        if (_stricmp(id.c_str(), listed.c_str()) == 0) return true;
    return false;
}

}  // namespace kestrel
