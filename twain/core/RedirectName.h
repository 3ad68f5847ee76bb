// The temporary-file redirection's names: where a file under the maker's
// "Norvi Electronics\OrvVS" folder goes, and what the redirected GetTempPathA
// answers. Paths are bounded by MAX_PATH and never cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::twain {

constexpr size_t kMaxPathBytes = 260;  // a path with its terminating zero
constexpr const char* kRedirectedFolderPart = "Norvi Electronics\\OrvVS";

enum class Redirect {
    Unchanged,   // the name does not lie under the folder: use it as it is
    Redirected,  // use `out`
    TooLong,     // the new name needs more than kMaxPathBytes: open nothing
};

// A name containing kRedirectedFolderPart (any case, anywhere) becomes
// tempPath + "\" + the part after the name's last backslash.
Redirect RedirectedName(const char* name, const std::string& tempPath, std::string& out);

// folder joined with a file name ("\" between unless the folder ends in one);
// false when the result would need more than kMaxPathBytes.
bool JoinPath(const std::string& folder, const char* name, std::string& out);

// GetTempPathA's answer for the configured folder (a lone "\" when empty):
// the folder and a backslash are written when they fit in `size` bytes with
// their zero and their length returned; otherwise nothing is written and the
// bytes needed (with the zero) are returned, as the kernel does.
uint32_t TempPathAnswer(const std::string& setting, uint32_t size, char* buffer);

}  // namespace orv::twain
