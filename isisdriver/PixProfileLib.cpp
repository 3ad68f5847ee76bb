/*
 * Binds the library's four profile entries and forwards each profile call to its own entry. A call
 * whose entry is null is answered here instead: the constant name, the caller's default, or 0 for
 * a write.
 */
#include "PixProfileLib.h"

#include <cstdio>
#include <cstring>

namespace orv::pxn {

int32_t CPixProfileLib::resolve() {
    if (!bind(m_getName, "GetPixProfileName") || !bind(m_getInt, "GetPixProfileInt") ||
        !bind(m_getString, "GetPixProfileString") || !bind(m_writeString, "WritePixProfileString"))
        return LastErrorAsHresult();
    return 0;
}

const char* CPixProfileLib::GetPixProfileName(char* buffer, int size) {
    return m_getName ? m_getName(buffer, size) : panel::kDefaultProfileName;
}

int CPixProfileLib::GetPixProfileInt(const char* module, const char* key, int def) {
    return m_getInt ? m_getInt(module, key, def) : def;
}

int CPixProfileLib::GetPixProfileString(const char* module, const char* key, const char* def, char* buffer,
                                        int size) {
    if (m_getString) return m_getString(module, key, def, buffer, size);
    // The default stands in for the stored text, cut to size - 1 characters, and the length really
    // stored is returned: "abcdef" with size 4 gives "abc" and 3.
    if (!def || !buffer || size <= 0) return 0;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", def);
    return static_cast<int>(std::strlen(buffer));
}

int CPixProfileLib::WritePixProfileString(const char* module, const char* key, const char* value) {
    return m_writeString ? m_writeString(module, key, value) : 0;
}

}  // namespace orv::pxn
