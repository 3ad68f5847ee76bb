/*
 * Binds the logging library at run time and writes printf-style lines through it, in a char and a
 * wchar_t form. A writer gathers its arguments and passes them through LogAtV to WriteFormatted,
 * which asks the library whether the level is enabled, takes the log lock, formats the text and
 * hands it over. Everything depends on the logger's handle: before Open has obtained one, and
 * again after Close, writers return without formatting. Acquire and ReleaseUse put a use count,
 * guarded by a second lock, around Open and Close.
 */
#include "InfoLog.h"

#include <shlwapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "Registry.h"

namespace orv {

namespace {

constexpr const char* kInfoLogFileName = "orvinfolog.dll";
constexpr size_t kLogStackChars = 1024;  // characters on the stack; longer lines get the heap

struct LevelRow {
    int level;
    int libraryLevel;
};
constexpr LevelRow kLevelMap[] = {{kLogTrace, 1}, {kLogError, 3}, {kLogInfo, 2}, {kLogDetail, 4}, {kLogData, 5}};

// Keeps the caller's last Win32 error across everything a writer does.
class LastErrorKeeper {
public:
    // Lets a caller log between a failing Win32 call and its own GetLastError without losing the
    // error code.
    LastErrorKeeper() : m_error(GetLastError()) {}
    ~LastErrorKeeper() { SetLastError(m_error); }

private:
    DWORD m_error;
};

}  // namespace

int LibraryLevel(int level) {
    // An error arrives as 2 and is written as 3, while info arrives as 3 and is written as 2. A
    // level outside the table, such as 9, is written as 1, like a trace line.
    for (const LevelRow& row : kLevelMap)
        if (row.level == level) return row.libraryLevel;
    return 1;
}

template <typename Char>
int32_t BasicInfoLogDll<Char>::resolve() {
    // The chain stops at the first name that cannot be bound and reports that failure, so success
    // means all the entry points are present.
    if (!bind(OrvInfoCreateInfoHandle, "OrvInfoCreateInfoHandle") ||
        !bind(OrvInfoReleaseInfoHandle, "OrvInfoReleaseInfoHandle") ||
        !bind(OrvInfoRemoveThreadName, "OrvInfoRemoveThreadName") ||
        !bind(OrvInfoShowDialog, "OrvInfoShowDialog") ||
        !bind(WriteLog, Entries::kWriteLog) ||
        !bind(GetLogPath, Entries::kGetLogPath) ||
        !bind(SetThreadName, Entries::kSetThreadName) ||
        !bind(GetThreadName, Entries::kGetThreadName) ||
        !bind(RegisterModule, Entries::kRegisterModule))
        return LastErrorAsHresult();
    return 0;
}

template <typename Char>
const char* BasicInfoLogDll<Char>::dll_path(char* buffer) {
    if (m_path == InfoLogPath::BareName) return kInfoLogFileName;
    // The result may be the caller's buffer or the constant name, so callers must use the returned
    // pointer and not the buffer.
    if (GetSharedFilesFolder(buffer) != 0) {
        buffer[0] = '\0';
        return kInfoLogFileName;
    }
    PathAppendA(buffer, kInfoLogFileName);
    return buffer;
}

// The template bodies are in this source, so both character types are instantiated here for the
// header's extern declarations.
template class BasicInfoLogDll<char>;
template class BasicInfoLogDll<wchar_t>;

template <typename Char>
BasicInfoLogger<Char>& BasicInfoLogger<Char>::Instance() {
    // Built on first use; each character type has its own logger, with separate locks, binding and
    // handle.
    static BasicInfoLogger logger;
    return logger;
}

template <typename Char>
void BasicInfoLogger<Char>::Open(HINSTANCE instance, const Char* threadName, InfoLogPath path) {
    m_dll.set_path(path);
    if (m_dll.load() >= 0) {
        m_handle = m_dll.OrvInfoCreateInfoHandle ? m_dll.OrvInfoCreateInfoHandle(instance) : 0;
    }
    // Naming the thread needs the handle, so it comes after the handle's creation and is skipped
    // when that gave 0.
    if (m_handle && threadName) SetThreadName(threadName);
}

template <typename Char>
void BasicInfoLogger<Char>::Close() {
    // The handle is released while the library is still loaded, because the releasing function
    // lives in it. Zeroing the handle then turns the writers off, as they test it before they call
    // an entry point.
    if (m_handle && m_dll.OrvInfoReleaseInfoHandle) m_dll.OrvInfoReleaseInfoHandle(m_handle);
    m_handle = 0;
    m_dll.unload();
}

template <typename Char>
int BasicInfoLogger<Char>::SetThreadName(const Char* name) {
    if (!m_handle || !m_dll.SetThreadName) return -1;
    return m_dll.SetThreadName(m_handle, name, 0);
}

template <typename Char>
void BasicInfoLogger<Char>::Acquire(HINSTANCE instance, const Char* threadName, InfoLogPath path) {
    CLogLock::Holder hold(m_useLock);
    // Only the step from 0 to 1 opens the log, so a later user's `path` has no effect; that user
    // just names its thread. Open and Close leave the count alone.
    if (m_users++ == 0) Open(instance, threadName, path);
    else if (m_handle && threadName) SetThreadName(threadName);
}

template <typename Char>
void BasicInfoLogger<Char>::ReleaseUse() {
    CLogLock::Holder hold(m_useLock);
    if (m_users == 0) return;
    if (--m_users == 0) Close();
}

template <typename Char>
int BasicInfoLogger<Char>::users() {
    CLogLock::Holder hold(m_useLock);
    return m_users;
}

template class BasicInfoLogger<char>;
template class BasicInfoLogger<wchar_t>;

void AcquireInfoLog(HINSTANCE instance, const char* threadName, InfoLogPath path) {
    CInfoLogger::Instance().Acquire(instance, threadName, path);
}

void ReleaseInfoLog() { CInfoLogger::Instance().ReleaseUse(); }

void OpenInfoLog(HINSTANCE instance, const char* threadName, InfoLogPath path) {
    CInfoLogger::Instance().Open(instance, threadName, path);
}

void CloseInfoLog() { CInfoLogger::Instance().Close(); }

void OpenInfoLogW(HINSTANCE instance, const wchar_t* threadName, InfoLogPath path) {
    CInfoLoggerW::Instance().Open(instance, threadName, path);
}

void CloseInfoLogW() { CInfoLoggerW::Instance().Close(); }

namespace {

// The length `format` needs, or a negative value; formats into `text` when
// `size` holds it and its terminator.
int FormatInto(char* text, size_t size, const char* format, va_list args) {
    return vsnprintf(text, size, format, args);
}

// The wide formatter answers -1 for a short buffer as for a bad format, so the
// length is measured first.
int FormatInto(wchar_t* text, size_t size, const wchar_t* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = _vscwprintf(format, copy);
    va_end(copy);
    // A length equal to `size` does not fit, since the terminator needs one more character.
    // Nothing is written then, but the length is still returned so that the caller can allocate.
    if (n >= 0 && static_cast<size_t>(n) < size && _vsnwprintf(text, size, format, args) < 0) return -1;
    if (n >= 0 && static_cast<size_t>(n) < size) text[n] = L'\0';
    return n;
}

template <typename Char>
bool IsEnabledIn(BasicInfoLogger<Char>& logger, int level) {
    infolog::LogHandle handle = logger.handle();
    auto write = logger.dll().WriteLog;
    if (!handle || !write) return false;
    LastErrorKeeper keep;
    // The query flag is joined to the level and no text is passed; a nonzero answer means the
    // level is enabled.
    return write(handle, nullptr, LibraryLevel(level) | infolog::kQueryFlag) != 0;
}

template <typename Char>
void WriteFormatted(int level, const Char* format, va_list args) {
    BasicInfoLogger<Char>& logger = BasicInfoLogger<Char>::Instance();
    // Asked before the lock is taken and before any formatting, so a disabled level costs one
    // query.
    if (!IsEnabledIn(logger, level)) return;
    CLogLock::Holder hold(logger.lock());
    LastErrorKeeper keep;

    // Nearly every line fits the stack buffer: one formatting pass, no heap.
    Char local[kLogStackChars];
    Char* text = local;
    va_list copy;
    // Formatting uses up a va_list, so each pass works on a copy and `args` stays intact for a
    // second one.
    va_copy(copy, args);
    const int n = FormatInto(local, kLogStackChars, format, copy);
    va_end(copy);
    if (n < 0) return;
    // A line of 1023 characters fits the stack buffer with its terminator. One of 1024 does not:
    // it gets 1025 characters from the heap and is formatted again.
    if (static_cast<size_t>(n) >= kLogStackChars) {
        const size_t size = static_cast<size_t>(n) + 1;
        text = static_cast<Char*>(malloc(size * sizeof(Char)));
        if (!text) return;
        va_copy(copy, args);
        const int again = FormatInto(text, size, format, copy);
        va_end(copy);
        // The second pass must fit the measured size; if it fails or comes out longer, the line is
        // dropped.
        if (again < 0 || static_cast<size_t>(again) >= size) {
            free(text);
            return;
        }
    }
    // The library checks the level again as it writes: no second query here.
    logger.dll().WriteLog(logger.handle(), text, LibraryLevel(level));
    if (text != local) free(text);
}

}  // namespace

bool IsLogEnabled(int level) { return IsEnabledIn(CInfoLogger::Instance(), level); }
bool IsLogEnabledW(int level) { return IsEnabledIn(CInfoLoggerW::Instance(), level); }

void LogAtV(int level, const char* format, va_list args) { WriteFormatted(level, format, args); }
void LogAtV(int level, const wchar_t* format, va_list args) { WriteFormatted(level, format, args); }

void LogAt(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogAtV(level, format, args);
    va_end(args);
}

// Defines one variadic writer with a fixed level. The type of `format` selects the LogAtV
// overload, and with it the char or wchar_t logger.
#define ORV_DEFINE_WRITER(name, level, Char)    \
    void name(const Char* format, ...) {        \
        va_list args;                           \
        va_start(args, format);                 \
        LogAtV(level, format, args);            \
        va_end(args);                           \
    }

ORV_DEFINE_WRITER(LogTrace, kLogTrace, char)
ORV_DEFINE_WRITER(LogError, kLogError, char)
ORV_DEFINE_WRITER(LogInfo, kLogInfo, char)
ORV_DEFINE_WRITER(LogDetail, kLogDetail, char)
ORV_DEFINE_WRITER(LogTrace, kLogTrace, wchar_t)
ORV_DEFINE_WRITER(LogError, kLogError, wchar_t)
ORV_DEFINE_WRITER(LogInfo, kLogInfo, wchar_t)
ORV_DEFINE_WRITER(LogDetail, kLogDetail, wchar_t)

#undef ORV_DEFINE_WRITER

}  // namespace orv
