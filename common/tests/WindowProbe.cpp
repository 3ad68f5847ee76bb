// A console program that makes a window, as a scanning program does, says so
// on its standard output and ends: the child of the runner's tests.
//   --hang           then stops answering, as a hung scanning program does
//                    (for ten minutes: the runner ends it long before)
//   --runner <file>  runs "<this program> --hang" through the runner with a
//                    limit of ten minutes, as a road test does, into <file>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ProgramRun.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--runner") == 0) {
        char self[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        const orvtest::ProgramRun run =
            orvtest::RunProgram(std::string("\"") + self + "\" --hang", argv[2], 10 * 60 * 1000, false);
        return run.hung ? 3 : 0;
    }
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!window) return 2;
    std::printf("window made\n");
    std::fflush(stdout);
    if (argc == 2 && std::strcmp(argv[1], "--hang") == 0) Sleep(10 * 60 * 1000);
    DestroyWindow(window);
    return 0;
}
