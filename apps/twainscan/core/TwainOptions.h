// twainscan's command line, after isisscan's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twainscan {

enum class Transfer { kNative, kFile, kMemory };
enum class FileFormat { kTiff, kBmp, kJpeg };

// --cap ID=VALUE sets a capability, --get ID shows its current value; both
// run in the order given, after the other settings.
struct CapSetting {
    uint16_t cap = 0;
    std::string value;  // as given: a whole number, a decimal or a text
    bool get = false;   // --get: read, not set
};

struct Frame {
    double left = 0, top = 0, right = 0, bottom = 0;  // inches
};

struct Options {
    bool help = false;
    bool list = false;                  // --list: the sources, one a line
    bool quiet = false;
    std::string source;                 // --source: product name; empty: the manager's default
    Transfer transfer = Transfer::kNative;
    FileFormat format = FileFormat::kTiff;  // of a file transfer
    bool memoryHandle = false;          // --memory handle|pointer
    int pixelType = -1;                 // --mode: TWPT_ value, -1 unset
    int resolution = 0;                 // --resolution dpi, 0 unset
    bool frameSet = false;
    Frame frame;                        // --frame L,T,R,B in inches
    bool autoSize = false;              // --autosize: ICAP_AUTOSIZE on
    std::vector<CapSetting> caps;       // --cap ID=VALUE and --get ID, in order
    bool scan = true;                   // --no-scan: open, set, read and close only
    int count = -1;                     // --count: CAP_XFERCOUNT, -1 every page
    bool showUi = false;                // --ui
    int sessions = 1;                   // --sessions: open, scan and close the manager and the source this many times
    // Long runs (scripts/soak.sh): sessions one after the other in this
    // process with the source kept open (a flatbed session is one page).
    int batches = 1;                    // --batches
    bool probe = false;                 // --probe: after each page what the process holds
    unsigned long cancelAfter = 0;      // --cancel-after: end a memory transfer after that many bytes; 0 never
    std::string outFolder = ".";
    std::string prefix = "page";
};

// Exit codes, as isisscan's.
enum Exit { kExitOk = 0, kExitUsage = 1, kExitNoSource = 2, kExitNoDevice = 3, kExitInUse = 4, kExitCancelled = 5,
            kExitFailed = 6 };

const char* Usage();
// False with a reason for a command line it cannot take.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

}  // namespace twainscan
