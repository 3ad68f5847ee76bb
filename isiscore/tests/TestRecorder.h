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

}  // namespace orvtest

extern "C" __declspec(dllexport) void OrvTestRecord(const char* event);
extern "C" __declspec(dllexport) int OrvTestValue(const char* key, int fallback);
