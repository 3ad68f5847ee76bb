// The name a log line gives its source file: the file's own name without the
// folder it was built in, so that logs carry no paths of the build machine
// (portable: no Windows headers). ORV_SOURCE_NAME drops the extension
// ("StiCtrl"), ORV_SOURCE_FILE keeps it ("HopperScan.cpp").
#pragma once

#include <cstddef>

namespace orv {

template <size_t N>
struct SourceName {
    char text[N]{};

    // `path` is __FILE__: either separator, any depth.
    constexpr SourceName(const char (&path)[N], bool keepExtension) {
        size_t start = 0;
        size_t end = N - 1;
        for (size_t i = 0; i + 1 < N; ++i) {
            if (path[i] == '/' || path[i] == '\\') start = i + 1;
        }
        for (size_t i = end; !keepExtension && i > start; --i) {
            if (path[i - 1] == '.') {
                end = i - 1;
                break;
            }
        }
        for (size_t i = start; i < end; ++i) text[i - start] = path[i];
    }
    constexpr explicit SourceName(const char (&path)[N]) : SourceName(path, false) {}
};

}  // namespace orv

// The calling file's short name, made once at compile time.
#define ORV_SOURCE_NAME                                                                  \
    ([]() -> const char* {                                                               \
        static constexpr ::orv::SourceName<sizeof(__FILE__)> name(__FILE__, false);     \
        return name.text;                                                                \
    }())
#define ORV_SOURCE_FILE                                                                  \
    ([]() -> const char* {                                                               \
        static constexpr ::orv::SourceName<sizeof(__FILE__)> name(__FILE__, true);      \
        return name.text;                                                                \
    }())
