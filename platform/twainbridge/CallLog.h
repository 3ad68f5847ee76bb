// The bridge's call log: one line per TWAIN call and per ISIS message it
// sends, in "<folder of the module>\<base>.calls.log", so that a test (or a
// person) sees what the source did. Appended; started afresh at 1 MB.
#pragma once

#include <windows.h>

namespace orv::twainbridge {

void OpenCallLog(HMODULE module);
void CallLogLine(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

}  // namespace orv::twainbridge
