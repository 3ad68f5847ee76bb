// The test program's event list and answer settings, shared with the fixture
// DLLs through two exports of the program.
#pragma once

#include <string>
#include <vector>

namespace orvtest {

std::vector<std::string> Events();
void ClearEvents();
void SetValue(const std::string& key, int value);
void ClearValues();
// The events that begin with prefix, in order.
std::vector<std::string> EventsStartingWith(const std::string& prefix);
// Index of the first event equal to text; -1 when absent.
int IndexOf(const std::string& text);

// A double's thread that reaches point (HoldAt in DoubleRecord.h) waits there
// until ReleaseHold; only the first one, and only while armed.
void ArmHold(const std::string& point);
// True once a thread is held at the armed point.
bool WaitHeld(unsigned long timeoutMs);
// Lets the held thread go and waits (bounded) for that thread to end; true
// when it ended or none was held.
bool ReleaseHold(unsigned long timeoutMs);

}  // namespace orvtest

extern "C" __declspec(dllexport) void OrvTestRecord(const char* event);
extern "C" __declspec(dllexport) int OrvTestValue(const char* key, int fallback);
extern "C" __declspec(dllexport) int OrvTestHold(const char* point);
