#include "TestRecorder.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace {
std::mutex g_lock;
std::vector<std::string> g_events;
std::map<std::string, int> g_values;
}  // namespace

extern "C" __declspec(dllexport) void OrvTestRecord(const char* event) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_events.emplace_back(event ? event : "");
}

extern "C" __declspec(dllexport) int OrvTestValue(const char* key, int fallback) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = g_values.find(key ? key : "");
    return found == g_values.end() ? fallback : found->second;
}

namespace orvtest {

std::vector<std::string> Events() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_events;
}

void ClearEvents() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_events.clear();
}

void SetValue(const std::string& key, int value) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_values[key] = value;
}

void ClearValues() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_values.clear();
}

std::vector<std::string> EventsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : Events()) {
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
}

int IndexOf(const std::string& text) {
    std::vector<std::string> events = Events();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == text) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace orvtest
