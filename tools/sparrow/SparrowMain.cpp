// sparrow.exe: runs the image processing of one page in a process of its
// own. It serves the command pipe named with its own process id, takes the
// commands of one client and asks that client for every setting over the
// client's call-back pipe. Windows subsystem, no window, no console.
#include <windows.h>

#include "PipeProtocol.h"
#include "Sparrow.h"
#include "ToolLog.h"
#include "orv/EntryGuard.h"

namespace {

constexpr const char* kSource = "sparrow";

int32_t RunCommand(orv::CSparrow& sparrow, orv::CPipeStream& pipe, int32_t code, bool* last) {
    using namespace orv::toolpipe;
    switch (code) {
    case kCommandInit: {
        int32_t client = 0;
        if (ReadInt(pipe, &client) < 0) return kResultFail;
        return sparrow.init(client);
    }
    case kCommandUninit:
        sparrow.uninit();
        *last = true;
        return 0;
    case kCommandExecute: return sparrow.execute();
    case kCommandFromClient: return sparrow.from_client();
    case kCommandToClient: return sparrow.to_client();
    default: return 0;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ToolLogOpen("sparrow.log", "sparrow_writelog");
    ToolLogReadSwitchAgain();
    ToolLogPrintf("_tWinMain() start");
    orv::CPipeStream pipe(ToolLogPrintf);
    ToolLogPrintf("pipe.init() start");
    if (int32_t hr = pipe.create(GetCurrentProcessId(), false); hr != 0) {
        ToolLogPrintf("error 0x%x", unsigned(hr));
        ToolLogClose();
        return hr;
    }
    ToolLogPrintf("pipe.init() end");
    ToolLogPrintf("pipe.wait() start");
    if (int32_t hr = pipe.connect(); hr != 0) {
        ToolLogPrintf("error 0x%x", unsigned(hr));
        pipe.disconnect();
        pipe.close();
        ToolLogClose();
        return hr;
    }
    ToolLogPrintf("pipe.wait() end");
    {
        orv::CSparrow sparrow(pipe);
        ToolLogPrintf("//////////////////pipe start//////////////////");
        for (bool last = false; !last;) {
            orv::toolpipe::PipeCommand command;
            if (pipe.read(&command, sizeof command) != 0) break;
            // A command that faults answers for itself; the host serves on.
            const int32_t result = orv::Guarded(E_OUTOFMEMORY, E_FAIL,
                                                [&] { return RunCommand(sparrow, pipe, command.code, &last); });
            if (orv::toolpipe::WriteInt(pipe, result) != 0)
                ToolLogPrintf("error %d %s %d", int(GetLastError()), kSource, __LINE__);
        }
        ToolLogPrintf("//////////////////pipe end//////////////////");
        ToolLogPrintf("_tWinMain() end");
    }
    pipe.disconnect();
    pipe.close();
    ToolLogClose();
    return 0;
}
