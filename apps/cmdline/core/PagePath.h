// Where a command-line tool writes a page: --out's folder, --prefix and the
// page's number. Portable: no Windows header.
#pragma once

#include <string>

namespace cmdline {

// FOLDER\PREFIXNNNNEXTENSION: the page number in at least four digits, a
// backslash after the folder unless it ends in a separator already, none
// after an empty folder (the current one).
std::string PagePath(const std::string& folder, const std::string& prefix, int page, const char* extension);

// The same from a tool's options (their outFolder and prefix).
template <typename Options>
std::string PagePath(const Options& options, int page, const char* extension) {
    return PagePath(options.outFolder, options.prefix, page, extension);
}

}  // namespace cmdline
