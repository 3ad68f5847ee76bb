// pagecheck FILE --resolution X --area X,Y,W,H [--mode ...] ...: holds a page
// file against the unit's test page as designed and prints one line, the
// verdict with the largest level and position errors, and what was wrong.
// Exit code 0 right, 1 wrong, 2 no page to check.
#include <cstdio>
#include <string>
#include <vector>

#include "CheckOptions.h"
#include "PageReader.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    pagecheck::CheckOptions options;
    std::string error;
    if (!pagecheck::parseCheckOptions(arguments, options, error)) {
        std::fprintf(stderr, "pagecheck: %s\n", error.c_str());
        return 2;
    }
    pagecheck::Page page;
    if (!pagecheck::readPageFile(options.file, page, error)) {
        std::printf("pagecheck: %s: WRONG: %s\n", options.file.c_str(), error.c_str());
        return 2;
    }
    const pagecheck::Verdict verdict = pagecheck::checkPage(page, options.request);
    std::printf("pagecheck: %s: %s\n", options.file.c_str(), verdict.summary().c_str());
    return verdict.right ? 0 : 1;
}
