// A program beside the test program moved away while the object lives, so
// that the steps cannot start it; it comes back afterwards.
#pragma once

#include <windows.h>

#include <string>

#include "ModuleFolder.h"

namespace retouchtest {

class ToolAway {
public:
    explicit ToolAway(const char* name)
        : m_path(orv::FileBesideModule(orv::ThisModule(), name)), m_away(m_path + ".away") {
        moved = MoveFileExA(m_path.c_str(), m_away.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
    ~ToolAway() {
        if (moved) MoveFileExA(m_away.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    ToolAway(const ToolAway&) = delete;
    ToolAway& operator=(const ToolAway&) = delete;

    bool moved = false;

private:
    std::string m_path;
    std::string m_away;
};

}  // namespace retouchtest
