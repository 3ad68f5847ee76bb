#include "KeepStopButton.h"

#include "InfoLog.h"
#include "Registry.h"
#include "TimeSource.h"

namespace orv::core {

DWORD ReadKeepTime() {
    DWORD value = 0;
    if (!ReadUserDword(kPanelUserKey, kKeepTimeValue, &value) || value == 0) return kDefaultKeepTimeMs;
    return value;
}

CKeepStopButtonPressed::CKeepStopButtonPressed() : m_keepTime(ReadKeepTime()) {}

void CKeepStopButtonPressed::StartKeeping() {
    m_startTime = CoreTimeSource().TickCount();
    if (m_startTime == 0) m_startTime = 1;  // 0 means not keeping
    LogTrace("Keep time is %d", static_cast<int>(m_keepTime));
}

bool CKeepStopButtonPressed::IsKeeping() {
    bool keeping = false;
    if (m_startTime != 0) {
        // Unsigned difference: right across the wrap of the tick count.
        const DWORD since = CoreTimeSource().TickCount() - m_startTime;
        keeping = since < m_keepTime;
        if (keeping) {
            LogTrace("Keep %d ms", static_cast<int>(since));
        } else {
            m_startTime = 0;  // run out: a later wrap of the tick count must not revive it
        }
    }
    m_keepTime = ReadKeepTime();
    return keeping;
}

}  // namespace orv::core
