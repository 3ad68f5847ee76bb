// A TWAIN data source as the core sees it: loaded in the process, with its
// state export. The state is the test program's value "twain.state".
#include <windows.h>

#include "DoubleRecord.h"

extern "C" int WINAPI GetCurrentState() { return orvtest::Value("twain.state", 0); }
