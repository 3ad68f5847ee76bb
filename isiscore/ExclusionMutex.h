// The cross-process marker that the unit is in use: held (never waited on) by
// a started driver instance and by the service tool.
#pragma once

#include <windows.h>

#include <memory>

namespace orv::core {

class COrvMutex {
public:
    explicit COrvMutex(HANDLE handle);
    ~COrvMutex();
    COrvMutex(const COrvMutex&) = delete;
    COrvMutex& operator=(const COrvMutex&) = delete;

private:
    HANDLE m_handle;
};

// Creates the exclusion mutex into *holder (replacing an earlier one).
// 0; -4539 when it exists already (also when this account may not open it);
// -4433 for any other failure.
int CreateExclusionMutex(std::unique_ptr<COrvMutex>* holder);

}  // namespace orv::core
