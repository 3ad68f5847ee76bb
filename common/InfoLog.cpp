#include "InfoLog.h"

#include <shlwapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Registry.h"

namespace orv {

namespace {

constexpr const char* kInfoLogFileName = "orvinfolog.dll";
constexpr size_t kLogBufferStep = 1024;  // characters; the buffer grows by this much

struct LevelRow {
    int level;
    int libraryLevel;
};
constexpr LevelRow kLevelMap[] = {{kLogTrace, 1}, {kLogError, 3}, {kLogInfo, 2}, {kLogDetail, 4}, {kLogData, 5}};

// Keeps the caller's last Win32 error across everything a writer does.
class LastErrorKeeper {
public:
    LastErrorKeeper() : m_error(GetLastError()) {}
    ~LastErrorKeeper() { SetLastError(m_error); }

private:
    DWORD m_error;
};

}  // namespace

int LibraryLevel(int level) {
    for (const LevelRow& row : kLevelMap)
        if (row.level == level) return row.libraryLevel;
    return 1;
}

int32_t CInfoLogDll::resolve() {
    if (!bind(OrvInfoCreateInfoHandle, "OrvInfoCreateInfoHandle") ||
        !bind(OrvInfoReleaseInfoHandle, "OrvInfoReleaseInfoHandle") ||
        !bind(OrvInfoRemoveThreadName, "OrvInfoRemoveThreadName") ||
        !bind(OrvInfoShowDialog, "OrvInfoShowDialog") ||
        !bind(OrvInfoWriteLogA, "OrvInfoWriteLogA") ||
        !bind(OrvInfoGetLogPathA, "OrvInfoGetLogPathA") ||
        !bind(OrvInfoSetThreadNameA, "OrvInfoSetThreadNameA") ||
        !bind(OrvInfoGetThreadNameA, "OrvInfoGetThreadNameA") ||
        !bind(OrvInfoRegisterModuleA, "OrvInfoRegisterModuleA"))
        return LastErrorAsHresult();
    return 0;
}

const char* CInfoLogDll::dll_path(char* buffer) {
    if (m_path == InfoLogPath::BareName) return kInfoLogFileName;
    if (GetSharedFilesFolder(buffer) != 0) {
        buffer[0] = '\0';
        return kInfoLogFileName;
    }
    PathAppendA(buffer, kInfoLogFileName);
    return buffer;
}

CInfoLogger& CInfoLogger::Instance() {
    static CInfoLogger logger;
    return logger;
}

void CInfoLogger::Open(HINSTANCE instance, const char* threadName, InfoLogPath path) {
    m_dll.set_path(path);
    if (m_dll.load() >= 0) {
        m_handle = m_dll.OrvInfoCreateInfoHandle ? m_dll.OrvInfoCreateInfoHandle(instance) : 0;
    }
    if (m_handle && threadName) SetThreadName(threadName);
}

void CInfoLogger::Close() {
    if (m_handle && m_dll.OrvInfoReleaseInfoHandle) m_dll.OrvInfoReleaseInfoHandle(m_handle);
    m_handle = 0;
    m_dll.unload();
}

int CInfoLogger::SetThreadName(const char* name) {
    if (!m_handle || !m_dll.OrvInfoSetThreadNameA) return -1;
    return m_dll.OrvInfoSetThreadNameA(m_handle, name, 0);
}

void CInfoLogger::Acquire(HINSTANCE instance, const char* threadName, InfoLogPath path) {
    CLogLock::Holder hold(m_useLock);
    if (m_users++ == 0) Open(instance, threadName, path);
    else if (m_handle && threadName) SetThreadName(threadName);
}

void CInfoLogger::ReleaseUse() {
    CLogLock::Holder hold(m_useLock);
    if (m_users == 0) return;
    if (--m_users == 0) Close();
}

int CInfoLogger::users() {
    CLogLock::Holder hold(m_useLock);
    return m_users;
}

void AcquireInfoLog(HINSTANCE instance, const char* threadName, InfoLogPath path) {
    CInfoLogger::Instance().Acquire(instance, threadName, path);
}

void ReleaseInfoLog() { CInfoLogger::Instance().ReleaseUse(); }

void OpenInfoLog(HINSTANCE instance, const char* threadName, InfoLogPath path) {
    CInfoLogger::Instance().Open(instance, threadName, path);
}

void CloseInfoLog() { CInfoLogger::Instance().Close(); }

bool IsLogEnabled(int level) {
    CInfoLogger& logger = CInfoLogger::Instance();
    infolog::LogHandle handle = logger.handle();
    auto write = logger.dll().OrvInfoWriteLogA;
    if (!handle || !write) return false;
    LastErrorKeeper keep;
    return write(handle, nullptr, LibraryLevel(level) | infolog::kQueryFlag) != 0;
}

void LogAtV(int level, const char* format, va_list args) {
    if (!IsLogEnabled(level)) return;
    CInfoLogger& logger = CInfoLogger::Instance();
    CLogLock::Holder hold(logger.lock());
    LastErrorKeeper keep;

    size_t size = kLogBufferStep;
    char* text = nullptr;
    for (;;) {
        text = static_cast<char*>(malloc(size));
        if (!text) return;
        va_list copy;
        va_copy(copy, args);
        int n = vsnprintf(text, size, format, copy);
        va_end(copy);
        if (n < 0) {
            free(text);
            return;
        }
        if (static_cast<size_t>(n) < size) break;
        free(text);
        size += kLogBufferStep;
    }
    int libraryLevel = LibraryLevel(level);
    auto write = logger.dll().OrvInfoWriteLogA;
    if (write(logger.handle(), nullptr, libraryLevel | infolog::kQueryFlag))
        write(logger.handle(), text, libraryLevel);
    free(text);
}

void LogAt(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogAtV(level, format, args);
    va_end(args);
}

#define ORV_DEFINE_WRITER(name, level)          \
    void name(const char* format, ...) {        \
        va_list args;                           \
        va_start(args, format);                 \
        LogAtV(level, format, args);            \
        va_end(args);                           \
    }

ORV_DEFINE_WRITER(LogTrace, kLogTrace)
ORV_DEFINE_WRITER(LogError, kLogError)
ORV_DEFINE_WRITER(LogInfo, kLogInfo)
ORV_DEFINE_WRITER(LogDetail, kLogDetail)

#undef ORV_DEFINE_WRITER

}  // namespace orv
