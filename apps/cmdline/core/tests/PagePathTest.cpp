/*
 * Checks the joined path against a table of folders, prefixes, page numbers and extensions, with
 * both separators and with an empty folder or prefix.
 */
#include <gtest/gtest.h>

#include "PagePath.h"

namespace {

TEST(PagePath, FolderPrefixNumberAndExtension) {
    const struct {
        const char* folder;
        const char* prefix;
        int page;
        const char* extension;
        const char* path;
    } cases[] = {
        {".", "page", 1, ".tif", ".\\page0001.tif"},
        {"C:\\out", "isis-a4-", 12, ".jpg", "C:\\out\\isis-a4-0012.jpg"},
        {"C:\\out\\", "p", 3, ".tif", "C:\\out\\p0003.tif"},   // no second separator
        {"build/out/", "p", 3, ".tif", "build/out/p0003.tif"},  // nor after a slash
        {"", "page", 7, ".bmp", "page0007.bmp"},                 // the current folder
        {"out", "", 0, ".probe", "out\\0000.probe"},
        {"out", "p", 12345, ".tif", "out\\p12345.tif"},          // more than four digits kept whole
        {"my pages", "scan one ", 9999, ".tif", "my pages\\scan one 9999.tif"},
    };
    for (const auto& c : cases) {
        // PagePath returns a std::string, so the row's char pointer is compared by content, not by
        // address. The inputs are printed to tell which row failed.
        EXPECT_EQ(cmdline::PagePath(c.folder, c.prefix, c.page, c.extension), c.path)
            << c.folder << " " << c.prefix << " " << c.page;
    }
}

}  // namespace
