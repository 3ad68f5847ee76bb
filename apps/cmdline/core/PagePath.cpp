/*
 * Builds a page's output path as text from folder, prefix, padded number and extension, without
 * touching the disk.
 */
#include "PagePath.h"

#include <cstdio>

namespace cmdline {

std::string PagePath(const std::string& folder, const std::string& prefix, int page, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d", page);
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + prefix + name + extension;
}

}  // namespace cmdline
