// xb360host's own log file: the temporary folder, the program's name with
// ".log", ten older logs beside it; on only when HKLM "WriteLog" asks for it.
#pragma once

#include <windows.h>

#include <string>

#include "HostLog.h"

namespace wiahost {

constexpr const char* kHostKey = "Software\\Norvi Electronics Inc.\\XB360\\xb360host";
constexpr const char* kWriteLogValue = "WriteLog";
constexpr DWORD kRotateAbove = 0x80000;  // bytes
constexpr int kOlderLogs = 10;

class CHostLogFile : public ILogSink {
public:
    CHostLogFile();
    ~CHostLogFile() override;
    CHostLogFile(const CHostLogFile&) = delete;
    CHostLogFile& operator=(const CHostLogFile&) = delete;

    bool Enabled() override { return m_on; }
    void Line(const char* text) override;  // under the lock, with "\r\n"
    void Dump(const char* text) override;  // without the lock

    const std::string& path() const { return m_path; }

private:
    void AppendLogLine(const char* text);
    void RotateLogFiles();
    std::string OlderLog(int digit) const;

    bool m_on = false;
    std::string m_path;
    CRITICAL_SECTION m_lock;
};

}  // namespace wiahost
