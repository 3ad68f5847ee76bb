// A console program that makes a window, as a scanning program does, says so
// on its standard output and ends: the child of the runner's tests.
#include <windows.h>

#include <cstdio>

int main() {
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!window) return 2;
    DestroyWindow(window);
    std::printf("window made\n");
    return 0;
}
