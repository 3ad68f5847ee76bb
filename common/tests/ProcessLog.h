// The log file that this test process writes through the logging library, so
// that tests can look for the lines a module wrote. Opening it opens the
// process's log once (the module's logger then writes there).
#pragma once

#include <cstddef>
#include <string>

namespace orvtest {

class ProcessLog {
public:
    ProcessLog();
    // Bytes written so far; a mark for TextSince.
    size_t Size();
    std::string TextSince(size_t offset);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace orvtest
