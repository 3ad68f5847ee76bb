// The client end of the WIA side's pipe.
#pragma once

#include <windows.h>

#include "PipeProc.h"

namespace wiahost {

class CPipeStream : public IPipeStream {
public:
    ~CPipeStream() override { ClosePipe(); }

    // Waits for the pipe (NMPWAIT_WAIT_FOREVER or ms) and opens it.
    bool OpenPipe(const char* name, DWORD timeout);
    void ClosePipe();

    bool Read(void* to, uint32_t n) override;
    bool Write(const void* from, uint32_t n) override;
    uint32_t LastError() override { return m_error; }

private:
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
    uint32_t m_error = 0;
};

}  // namespace wiahost
