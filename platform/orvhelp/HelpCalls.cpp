// orvhelp.dll: there is no help viewer here, so every request is recorded
// (one line a call, in memory and in %TEMP%\orvhelp_calls.log) and answered
// as shown.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "orv/OrvHelpApi.h"

namespace {
std::mutex g_lock;
std::string g_record;
HMODULE g_module = nullptr;
WORD g_language = 0;

// The lock covers the string and the file, so both keep the same order of lines within a process.
// The file is opened and closed for each line, so nothing waits in a buffer if the process ends
// abruptly.
void Record(const char* line) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_record += line;
    g_record += '\n';
    char path[MAX_PATH] = "";
    const DWORD n = GetTempPathA(MAX_PATH, path);
    // "orvhelp_calls.log" and its terminator take 18 characters, so the 20 kept free are enough.
    // Without a usable folder the line is still kept in memory.
    if (n == 0 || n > MAX_PATH - 20) return;
    std::strcat(path, "orvhelp_calls.log");
    if (FILE* f = std::fopen(path, "ab")) {
        // Processes share the file, so its lines carry the process id; those in memory do not.
        std::fprintf(f, "%lu %s\n", GetCurrentProcessId(), line);
        std::fclose(f);
    }
}
}  // namespace

extern "C" HMODULE ORV_STDCALL OrvSetModuleHandle(HMODULE module) {
    char line[64];
    std::snprintf(line, sizeof line, "OrvSetModuleHandle(%p)", static_cast<void*>(module));
    Record(line);
    // The caller gets the handle set before, null on the first call.
    HMODULE old = g_module;
    g_module = module;
    return old;
}

extern "C" WORD ORV_STDCALL OrvSetLanguageID(WORD language) {
    char line[64];
    std::snprintf(line, sizeof line, "OrvSetLanguageID(%u)", language);
    Record(line);
    const WORD old = g_language;
    g_language = language;
    return old;
}

extern "C" BOOL ORV_STDCALL OrvHelpA(HWND window, const char* helpFile, UINT command, ULONG_PTR data) {
    char line[MAX_PATH + 96];
    // A missing help file is recorded as "(null)" and then answered with FALSE.
    std::snprintf(line, sizeof line, "OrvHelpA(%s, %u, %lu) language %u", helpFile ? helpFile : "(null)", command,
                  static_cast<unsigned long>(data), g_language);
    Record(line);
    return helpFile != nullptr;
}

// The pointer leads into the record itself and holds only until the next recorded call, which may
// move the text; copy it to keep it.
extern "C" const char* ORV_STDCALL OrvHelpCallRecord() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_record.c_str();
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
