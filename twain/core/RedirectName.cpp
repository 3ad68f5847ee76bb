/*
 * Builds each path in a local string and hands it out once it fits with its zero, so a refused or
 * unchanged name leaves out as it was.
 */
#include "RedirectName.h"

#include <cctype>
#include <cstring>

namespace orv::twain {

namespace {

bool ContainsNoCase(const char* text, const char* part) {
    const size_t n = std::strlen(part);
    for (const char* p = text; *p; ++p) {
        size_t i = 0;
        // The p[i] test ends an attempt at the text's zero; the casts keep tolower defined for
        // bytes above 127.
        while (i < n && p[i] &&
               std::tolower(static_cast<unsigned char>(p[i])) == std::tolower(static_cast<unsigned char>(part[i])))
            ++i;
        if (i == n) return true;
    }
    return false;
}

}  // namespace

Redirect RedirectedName(const char* name, const std::string& tempPath, std::string& out) {
    if (!name || !ContainsNoCase(name, kRedirectedFolderPart)) return Redirect::Unchanged;
    const char* slash = std::strrchr(name, '\\');
    const char* file = slash ? slash + 1 : name;
    std::string joined = tempPath + "\\" + file;
    // 259 characters and the zero just fit; 260 characters are refused.
    if (joined.size() + 1 > kMaxPathBytes) return Redirect::TooLong;
    out = std::move(joined);
    return Redirect::Redirected;
}

bool JoinPath(const std::string& folder, const char* name, std::string& out) {
    std::string joined = folder;
    if (!joined.empty() && joined.back() != '\\') joined += '\\';
    // A null name leaves the folder with its backslash.
    joined += name ? name : "";
    if (joined.size() + 1 > kMaxPathBytes) return false;
    out = std::move(joined);
    return true;
}

uint32_t TempPathAnswer(const std::string& setting, uint32_t size, char* buffer) {
    const std::string folder = setting + "\\";
    const uint32_t length = static_cast<uint32_t>(folder.size());
    // For "C:\T" length is 5: a size of 5 answers 6, a size of 6 gets the text.
    if (!buffer || size < length + 1) return length + 1;
    std::memcpy(buffer, folder.c_str(), length + 1);
    return length;
}

}  // namespace orv::twain
