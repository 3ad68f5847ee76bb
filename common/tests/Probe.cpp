// A library for the holder and search tests: two entry points.
#include <windows.h>

extern "C" int WINAPI ProbeOne() { return 1; }
extern "C" int WINAPI ProbeTwo(int x) { return x * 2; }
