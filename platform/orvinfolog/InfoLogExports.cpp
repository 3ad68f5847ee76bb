// Entry points of orvinfolog.dll.
#include <windows.h>

#include <cstring>
#include <string>

#include "LogStore.h"
#include "orv/InfoLogApi.h"

using orv::infolog::LogHandle;
using orvinfolog::LogStore;

namespace {

// Measures first, then converts. The measured size counts the terminator: "abc" gives n = 4 and a
// string of 3. Null, empty and unconvertible text all give an empty string.
std::string Utf8(const wchar_t* text) {
    if (!text) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    // Writes n bytes, one more than the string's size; the last is the zero that lands on the
    // string's own terminator.
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The reverse of Utf8, with the same measuring; n counts UTF-16 units here.
std::wstring Wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
    return out;
}

// Without a buffer, returns the size needed including the terminator; otherwise the length copied,
// or 0 and an empty string when the text does not fit. For 10 characters: no buffer gives 11, size
// 10 gives 0, size 11 gives 10. An empty text also gives 0.
template <typename Char>
int CopyOut(const std::basic_string<Char>& text, Char* buffer, int size) {
    if (!buffer || size <= 0) return static_cast<int>(text.size()) + 1;
    if (static_cast<int>(text.size()) >= size) {
        buffer[0] = 0;
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

// The level query and the write share one entry point: a null text with the
// query flag asks whether the level is on.
int WriteOrQuery(LogHandle handle, const char* text, size_t length, int level) {
    LogStore& store = LogStore::Instance();
    // Only the low 16 bits name the level in a query. A null text without the flag writes nothing
    // and returns 0.
    if (!text) return (level & orv::infolog::kQueryFlag) ? store.IsLevelOn(handle, level & 0xFFFF) : 0;
    return store.Write(handle, text, length, level);
}

}  // namespace

extern "C" {

LogHandle WINAPI OrvInfoCreateInfoHandle(void* module) {
    return LogStore::Instance().CreateHandle(static_cast<HMODULE>(module));
}

void WINAPI OrvInfoReleaseInfoHandle(LogHandle handle) { LogStore::Instance().ReleaseHandle(handle); }

int WINAPI OrvInfoWriteLogA(LogHandle handle, const char* text, int level) {
    // Null must reach WriteOrQuery as null, since that marks a query; strlen is kept away from it.
    return WriteOrQuery(handle, text, text ? strlen(text) : 0, level);
}

int WINAPI OrvInfoWriteLogW(LogHandle handle, const wchar_t* text, int level) {
    // Has to come before the conversion: Utf8 turns null into an empty text, and the query would
    // then be taken for a write.
    if (!text) return WriteOrQuery(handle, nullptr, 0, level);
    const std::string utf8 = Utf8(text);
    return WriteOrQuery(handle, utf8.c_str(), utf8.size(), level);
}

// The handle is not used, as the process has one log file for all its modules.
int WINAPI OrvInfoGetLogPathA(LogHandle, char* buffer, int size) {
    return CopyOut(LogStore::Instance().LogPath(), buffer, size);
}

int WINAPI OrvInfoGetLogPathW(LogHandle, wchar_t* buffer, int size) {
    // The size counts wide characters, not bytes, and the length returned does too.
    return CopyOut(Wide(LogStore::Instance().LogPath()), buffer, size);
}

int WINAPI OrvInfoSetThreadNameA(LogHandle, const char* name, DWORD threadId) {
    // A null name is stored as an empty one, and thread id 0 stands for the calling thread. The
    // bytes are kept as given, without conversion.
    LogStore::Instance().SetThreadName(threadId, name ? name : "");
    return 0;
}

int WINAPI OrvInfoSetThreadNameW(LogHandle, const wchar_t* name, DWORD threadId) {
    // Stored as UTF-8, so the narrow getter hands out UTF-8 for a name set here.
    LogStore::Instance().SetThreadName(threadId, Utf8(name));
    return 0;
}

int WINAPI OrvInfoGetThreadNameA(LogHandle, char* buffer, int size, DWORD threadId) {
    // A thread without a name gives an empty text, so 0 is returned when there is a buffer and 1
    // when there is none.
    return CopyOut(LogStore::Instance().ThreadName(threadId), buffer, size);
}

int WINAPI OrvInfoGetThreadNameW(LogHandle, wchar_t* buffer, int size, DWORD threadId) {
    return CopyOut(Wide(LogStore::Instance().ThreadName(threadId)), buffer, size);
}

int WINAPI OrvInfoRemoveThreadName(LogHandle, DWORD threadId) {
    LogStore::Instance().RemoveThreadName(threadId);
    return 0;
}

// Both forms hand the record on unchanged; the store reads the same layout for either.
int WINAPI OrvInfoRegisterModuleA(const void* record) { return LogStore::Instance().RegisterModule(record); }
int WINAPI OrvInfoRegisterModuleW(const void* record) { return LogStore::Instance().RegisterModule(record); }

// Stand-in only: what the registrations answer from now on (-1: the normal answers).
void WINAPI OrvInfoTestRegisterResult(int result) { LogStore::Instance().SetRegisterResult(result); }

// The settings "dialog": tells where the log goes; an unattended run sees OK at once
// when the caller passes the flag 1 (no window).
int WINAPI OrvInfoShowDialog(void* /*helpModule*/, HWND parent, WORD /*language*/, DWORD flags) {
    if (flags & 1) return 0;
    // Asking for the path opens the log file if it is not open yet, so showing the dialog can
    // create it.
    std::string text = "Log file:\n" + LogStore::Instance().LogPath();
    int answer = MessageBoxA(parent, text.c_str(), "Norvi Log Settings", MB_OKCANCEL | MB_ICONINFORMATION);
    // Any answer but OK counts as cancelled, also the 0 that MessageBoxA returns when it cannot
    // show the box.
    return answer == IDOK ? 0 : orv::infolog::kErrorCancelled;
}

}  // extern "C"
