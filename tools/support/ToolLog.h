// The tools' own log: one file in the temporary folder, written only while
// the tool's DWORD switch under HKCU "SOFTWARE\Norvi Electronics Inc.\XB360"
// is non-zero. The tools do not use the outside logging library.
#pragma once

// Each tool names its file and switch once, at start-up: makes the lock,
// reads the switch and builds the file's path.
void ToolLogOpen(const char* fileName, const char* switchName);
// Reads the switch once more while it is still 0 (sparrow at its entry).
void ToolLogReadSwitchAgain();
void ToolLogClose();
bool ToolLogEnabled();
// One line: the prefix with date, time and thread, then the text.
void ToolLogPrintf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// The key that holds the tools' switches.
constexpr const char* kToolSwitchKey = "SOFTWARE\\Norvi Electronics Inc.\\XB360";
