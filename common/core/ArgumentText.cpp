/*
 * Skips the program's path and the blanks after it, then returns the rest unchanged, with its
 * inner blanks, trailing blanks and quotes.
 */
#include "ArgumentText.h"

#include <cstring>

namespace orv::text {

std::string ArgumentText(const char* commandLine) {
    if (!commandLine) return {};
    const char* p = commandLine;
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        p = close ? close + 1 : p + std::strlen(p);
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

}  // namespace orv::text
