// heron.exe: the one application object and the program's entry.
#include "HeronApp.h"

namespace {

heron::CHeronApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return mfc::AfxWinMain(instance, previous, commandLine, show);
}
