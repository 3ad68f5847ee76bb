// Keepers of a stop: after a stop button press (or a cancel by the
// application) every panel wait within the keep time ends at once, so that a
// batch the user stopped does not start again on the next page request.
#pragma once

#include <windows.h>

namespace orv::core {

constexpr const char* kPanelUserKey = "SOFTWARE\\Norvi Electronics Inc.\\PLT470";  // below HKCU
constexpr const char* kKeepTimeValue = "TimeOfKeepingStopButton";
constexpr DWORD kDefaultKeepTimeMs = 3000;

// TimeOfKeepingStopButton in milliseconds; the default when the value is
// missing, is not a REG_DWORD or is 0.
DWORD ReadKeepTime();

class CKeepStopButtonPressed {
public:
    CKeepStopButtonPressed();  // reads the keep time
    virtual ~CKeepStopButtonPressed() = default;

    // Remembers the current tick count.
    void StartKeeping();
    // True while the time since the start is below the keep time; reads the
    // keep time again for the next test.
    bool IsKeeping();

    DWORD keepTime() const { return m_keepTime; }

private:
    DWORD m_startTime = 0;  // tick count of the start; 0: not keeping
    DWORD m_keepTime;
};

// The same keeping for a cancel by the application.
class CKeepCancelStatus : public CKeepStopButtonPressed {};

}  // namespace orv::core
