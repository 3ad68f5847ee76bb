// isisscan's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace isisscan {

struct TagSetting {
    uint16_t tag = 0;
    uint16_t index = 0;
    std::string value;  // as given: a number, "num/den" or a text
};

struct Options {
    std::string driver;             // driver name or path of the .pxn
    std::vector<TagSetting> tags;   // --tag N=V or --tag N[I]=V
    // The tags the named settings (--resolution, --mode, --area, --jpeg,
    // --deskew) stand for, sent before the --tag ones. A driver that does not
    // take one yet is warned about, not refused.
    std::vector<TagSetting> named;
    bool help = false;              // --help: the usage and nothing else
    bool quiet = false;             // --quiet: no progress line per page
    std::string outFolder = ".";
    std::string prefix = "page";
    bool list = false;
    int maxPages = 0;               // 0: every page the driver has
    // Long runs (scripts/soak.sh): batches one after the other in this
    // process, a line of what the process holds after each page, and the
    // application's cancel once a page has brought this many bytes.
    int batches = 1;
    bool probe = false;
    unsigned long cancelAfter = 0;  // 0: never
    // The user's cancel while the page is scanned: once this file exists
    // (looked for from the page's start until its data, within a bound).
    std::string cancelWhen;
    bool answerBoxes = false;       // press OK on the process's message boxes, each one logged
    std::string dialog;             // --dialog about|settings|more|area|configure: show it, scan nothing
    // --page-tag N: after each page a line "page P: tag N = V" with the value
    // the driver sent with the page ("not sent" when it sent none).
    std::vector<uint16_t> pageTags;
    bool thenScan = false;          // --then-scan: after the dialog, scan with what it left
    long dialogFlags = 0;           // --dialog-flags N: the dialog message's second argument
};

const char* Usage();
// False with a reason for a command line it cannot take.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);
// "300" -> 300/1, "600/2" -> 600/2; false when not a number.
bool ParseNumber(const std::string& text, int32_t* numerator, int32_t* denominator);

}  // namespace isisscan
