// Screenshot names of the feature tests: the wide build's end in "_w", so the
// two builds' programs, run side by side, never write the same file.
#pragma once

#include <string>

namespace mfctest {

inline std::string ScreenshotName(const std::string& name) {
#ifdef UNICODE
    return name + "_w";
#else
    return name;
#endif
}

}  // namespace mfctest
