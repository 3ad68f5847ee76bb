// What the scanning process holds after a page, for long batches (--probe):
// one line per page that scripts/soak.sh reads.
#pragma once

#include <optional>
#include <string>

namespace isisscan {

// A count this system does not keep is not measured (nullopt): Wine's
// GetGuiResources answers 0 and GetProcessHandleCount 0 whatever the process
// holds, and a column of zeros would pass every bound.
struct ProcessHoldings {
    std::optional<unsigned long> handles;
    unsigned long long privateBytes = 0;
    unsigned long threads = 0;
    std::optional<unsigned long> gdiObjects;
    std::optional<unsigned long> userObjects;
    unsigned long tempFiles = 0;   // every file in the temporary folder
    unsigned long spoolFiles = 0;  // the page spool's "big*" files among them
};

ProcessHoldings MeasureHoldings();
// "probe: page N handles H private P threads T gdi G user U temp F spool S",
// without the counts that are not measured here.
std::string ProbeLine(int page, const ProcessHoldings& h);

// From now on, a thread of its own presses OK on every message box of this
// process and prints "box: TITLE: TEXT" for it: a run nobody watches goes on.
// Returns once the thread has looked for boxes a first time.
void StartBoxAnswerer();

}  // namespace isisscan
