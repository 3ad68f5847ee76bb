// xb360host: started by the WIA driver side with the name of the pipe it
// serves; carries out its commands on Glassbed's WIA driver object. No window;
// the exit code is always 0.
#include <windows.h>

#include <string>

#include "GlassbedDriver.h"
#include "HostLogFile.h"
#include "PipeProc.h"
#include "PipeStream.h"
#include "orv/EntryGuard.h"

namespace {

constexpr DWORD kNoPipeWaitMs = 20000;  // without a pipe name the program only waits

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    wiahost::CHostLogFile log;
    wiahost::SetLogSink(&log);
    // Each command is guarded in the loop; this ends the session quietly
    // should its set-up or its end fault.
    orv::Guarded([&] {
        const std::string argument = commandLine ? commandLine : "";
        wiahost::LogMessage("-----------------------------------------------");
        wiahost::LogMessage("CommandLine = %s", argument.c_str());
        if (argument.empty()) {
            Sleep(kNoPipeWaitMs);
            return;
        }
        wiahost::CPipeStream stream;
        wiahost::CGlassbedDriver driver;
        {
            wiahost::CXB360Proc proc(&stream, driver);
            if (stream.OpenPipe(argument.c_str(), NMPWAIT_WAIT_FOREVER)) proc.PipeProc();
        }  // unloads the device
        stream.ClosePipe();
    });
    wiahost::SetLogSink(nullptr);
    return 0;
}
