// What the scanning process holds after a page, for long batches (--probe):
// one line per page that scripts/soak.sh reads.
#pragma once

#include <string>

namespace isisscan {

struct ProcessHoldings {
    unsigned long handles = 0;
    unsigned long long privateBytes = 0;
    unsigned long threads = 0;
    unsigned long gdiObjects = 0;
    unsigned long userObjects = 0;
    unsigned long tempFiles = 0;   // every file in the temporary folder
    unsigned long spoolFiles = 0;  // the page spool's "big*" files among them
};

ProcessHoldings MeasureHoldings();
// "probe: page N handles H private P threads T gdi G user U temp F spool S"
std::string ProbeLine(int page, const ProcessHoldings& h);

// From now on, a thread of its own presses OK on every message box of this
// process and prints "box: TITLE: TEXT" for it: a run nobody watches goes on.
void StartBoxAnswerer();

}  // namespace isisscan
