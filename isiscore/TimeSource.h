// The core's tick count and sleep. The panel wait polls once a second and
// keeps a stop press for seconds: tests put a clock of their own in place so
// that nothing sleeps for real.
#pragma once

#include <windows.h>

namespace orv::core {

class ITimeSource {
public:
    virtual ~ITimeSource() = default;
    virtual DWORD TickCount() = 0;  // milliseconds, as GetTickCount
    virtual void Sleep(DWORD milliseconds) = 0;
};

// The source in use: GetTickCount and Sleep unless a test set another.
ITimeSource& CoreTimeSource();
// Null puts the system's source back.
void SetCoreTimeSource(ITimeSource* source);

}  // namespace orv::core
