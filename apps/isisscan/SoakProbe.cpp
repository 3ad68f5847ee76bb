#include "SoakProbe.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <vector>

namespace isisscan {

namespace {
// Handle values are multiples of 4; the probe looks at the first 4095 of
// them, as HandleTypes does (the scanning process holds about a hundred).
constexpr uintptr_t kHandleValueBound = 0x4000;

// Handles of this process, each value asked in turn, where the process's own
// count is not kept (Wine answers 0 for it). Not the system's handle list:
// for it Wine's server walks the handle table of every process, and it has
// crashed in that walk (Wine 8, a segmentation fault in the server's
// get_system_handles while other processes started and ended), taking every
// program of the session with it.
unsigned long CountOwnHandleValues() {
    unsigned long count = 0;
    for (uintptr_t value = 4; value < kHandleValueBound; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

unsigned long CountThreads() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const DWORD self = GetCurrentProcessId();
    unsigned long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++count;
    CloseHandle(snapshot);
    return count;
}

// Files (not folders) in `folder` whose names match `pattern`.
unsigned long CountFiles(const std::string& folder, const char* pattern) {
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((folder + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    unsigned long count = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

// Whether `count` follows what this process holds: it must rise with the
// objects `make` makes (`destroy` ends them again). Asked once per counter:
// under Wine some counters answer 0 whatever is held. The process's other
// threads may end objects of their own meanwhile (the scan's threads at the
// end of a page), so a rise by half of those made is enough.
template <typename Object>
bool Follows(unsigned long (*count)(), Object (*make)(), void (*destroy)(Object)) {
    constexpr int kMade = 32;
    const unsigned long before = count();
    Object made[kMade];
    for (Object& o : made) o = make();
    const unsigned long during = count();
    for (Object o : made) destroy(o);
    return during >= before + kMade / 2;
}

unsigned long OwnHandleCount() {
    DWORD handles = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &handles) ? handles : 0;
}
unsigned long GdiCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
unsigned long UserCount() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }
HANDLE MakeEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }
void DropEvent(HANDLE event) { CloseHandle(event); }
HBRUSH MakeBrush() { return CreateSolidBrush(RGB(1, 2, 3)); }
void DropBrush(HBRUSH brush) { DeleteObject(brush); }
HMENU MakeMenu() { return CreateMenu(); }
void DropMenu(HMENU menu) { DestroyMenu(menu); }

// The handle counter that counts here: the process's own, else its handle
// values asked one by one; none when neither follows new handles.
using Counter = unsigned long (*)();
Counter HandleCounter() {
    static const Counter counter = []() -> Counter {
        if (Follows(OwnHandleCount, MakeEvent, DropEvent)) return OwnHandleCount;
        if (Follows(CountOwnHandleValues, MakeEvent, DropEvent)) return CountOwnHandleValues;
        return nullptr;
    }();
    return counter;
}
bool GdiCounts() {
    static const bool counts = Follows(GdiCount, MakeBrush, DropBrush);
    return counts;
}
bool UserCounts() {
    static const bool counts = Follows(UserCount, MakeMenu, DropMenu);
    return counts;
}
}  // namespace

ProcessHoldings MeasureHoldings() {
    ProcessHoldings h;
    if (const Counter handles = HandleCounter()) h.handles = handles();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        h.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    h.threads = CountThreads();
    if (GdiCounts()) h.gdiObjects = GdiCount();
    if (UserCounts()) h.userObjects = UserCount();
    char temp[MAX_PATH + 1] = {};
    if (GetTempPathA(sizeof temp, temp)) {
        h.tempFiles = CountFiles(temp, "*");
        h.spoolFiles = CountFiles(temp, "big*");
    }
    return h;
}

std::string HandleTypes() {
    using QueryObjectFn = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    if (!query) return "";
    constexpr ULONG kObjectTypeInformation = 2;
    std::map<std::wstring, int> counts;
    alignas(8) unsigned char buffer[1024];
    for (uintptr_t value = 4; value < kHandleValueBound; value += 4) {
        ULONG needed = 0;
        if (query(reinterpret_cast<HANDLE>(value), kObjectTypeInformation, buffer, sizeof buffer, &needed) < 0)
            continue;
        // The type's name comes first, as a counted string.
        const USHORT bytes = *reinterpret_cast<const USHORT*>(buffer);
        const wchar_t* name = *reinterpret_cast<wchar_t* const*>(buffer + sizeof(void*));
        std::wstring kind(name, bytes / sizeof(wchar_t));
        // A named object says whose it is.
        constexpr ULONG kObjectNameInformation = 1;
        if (query(reinterpret_cast<HANDLE>(value), kObjectNameInformation, buffer, sizeof buffer, &needed) >= 0) {
            const USHORT nameBytes = *reinterpret_cast<const USHORT*>(buffer);
            const wchar_t* objectName = *reinterpret_cast<wchar_t* const*>(buffer + sizeof(void*));
            if (nameBytes && objectName) kind += L"(" + std::wstring(objectName, nameBytes / sizeof(wchar_t)) + L")";
        }
        // A thread that ended: its id finds it in the process's log.
        DWORD exitCode = 0;
        if (kind == L"Thread" && GetExitCodeThread(reinterpret_cast<HANDLE>(value), &exitCode) &&
            exitCode != STILL_ACTIVE)
            kind += L"(ended " + std::to_wstring(GetThreadId(reinterpret_cast<HANDLE>(value))) + L")";
        ++counts[kind];
    }
    std::string text;
    for (const auto& c : counts) text += std::string(c.first.begin(), c.first.end()) + " " + std::to_string(c.second) + " ";
    return text;
}

namespace {
// Message boxes (dialog class) of this process that are shown.
BOOL CALLBACK AnswerBox(HWND window, LPARAM answered) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char kind[16] = {};
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window) || !GetClassNameA(window, kind, sizeof kind) ||
        std::string(kind) != "#32770")
        return TRUE;
    auto& seen = *reinterpret_cast<std::vector<HWND>*>(answered);
    if (std::find(seen.begin(), seen.end(), window) == seen.end()) {
        seen.push_back(window);
        char title[512] = {}, text[1024] = {};
        GetWindowTextA(window, title, sizeof title);
        constexpr int kBoxTextId = 0xFFFF;  // the message box's text
        GetDlgItemTextA(window, kBoxTextId, text, sizeof text);
        std::string line = std::string("box: ") + title + ": " + text;
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// `looked` is set once the first look is over.
DWORD WINAPI AnswerBoxes(LPVOID looked) {
    std::vector<HWND> answered;
    EnumWindows(AnswerBox, reinterpret_cast<LPARAM>(&answered));
    SetEvent(static_cast<HANDLE>(looked));
    for (;;) {
        Sleep(100);
        EnumWindows(AnswerBox, reinterpret_cast<LPARAM>(&answered));
    }
}
}  // namespace

// The caller goes on only after the thread's first look: the first window
// call of the process has Wine's win32u load the display driver from under
// its own lock, which waits for the loader lock, while a DLL's start (the
// driver's libraries registering their window classes) holds the loader lock
// and waits for win32u's: the two threads then waited for each other for good.
void StartBoxAnswerer() {
    HANDLE looked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!looked) return;
    HANDLE thread = CreateThread(nullptr, 0, AnswerBoxes, looked, 0, nullptr);
    if (thread) {
        const HANDLE waits[2] = {looked, thread};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        CloseHandle(thread);
    }
    // The thread keeps using the event: it lives as long as the process.
}

std::string ProbeLine(int page, const ProcessHoldings& h) {
    std::string line = "probe: page " + std::to_string(page);
    const auto add = [&line](const char* name, auto value) { line += std::string(" ") + name + " " + std::to_string(value); };
    if (h.handles) add("handles", *h.handles);
    add("private", h.privateBytes);
    add("threads", h.threads);
    if (h.gdiObjects) add("gdi", *h.gdiObjects);
    if (h.userObjects) add("user", *h.userObjects);
    add("temp", h.tempFiles);
    add("spool", h.spoolFiles);
    std::string text = line;
    // Which kinds of handles (ORV_PROBE_TYPES=1): what a growing count is made of.
    if (GetEnvironmentVariableA("ORV_PROBE_TYPES", nullptr, 0)) text += "\nprobe types: " + HandleTypes();
    return text;
}

}  // namespace isisscan
