// The levelled log: one binding of the logging library and one log handle per
// module, four printf-style writers, serialised by one lock per module.
#pragma once

#include <windows.h>

#include "OrvDll.h"
#include "orv/InfoLogApi.h"

namespace orv {

// Levels of the system's log (1 trace .. 5 data dumps).
enum LogLevel { kLogTrace = 1, kLogError = 2, kLogInfo = 3, kLogDetail = 4, kLogData = 5 };

// The library level a system level is written with (2 and 3 are exchanged).
int LibraryLevel(int level);

// How the binding names the logging library.
enum class InfoLogPath {
    SharedFilesFolder,  // the Shared Files folder plus "orvinfolog.dll" (bare name if unreadable)
    BareName,           // "orvinfolog.dll", found by the shared library search
};

class CInfoLogDll : public COrvDll2 {
public:
    explicit CInfoLogDll(InfoLogPath path = InfoLogPath::SharedFilesFolder) : m_path(path) {}

    int32_t resolve() override;
    const char* dll_path(char* buffer) override;
    void set_path(InfoLogPath path) { m_path = path; }

    infolog::CreateInfoHandleFn OrvInfoCreateInfoHandle = nullptr;
    infolog::ReleaseInfoHandleFn OrvInfoReleaseInfoHandle = nullptr;
    infolog::WriteLogAFn OrvInfoWriteLogA = nullptr;
    infolog::GetLogPathAFn OrvInfoGetLogPathA = nullptr;
    infolog::SetThreadNameAFn OrvInfoSetThreadNameA = nullptr;
    infolog::GetThreadNameAFn OrvInfoGetThreadNameA = nullptr;
    infolog::RemoveThreadNameFn OrvInfoRemoveThreadName = nullptr;
    infolog::ShowDialogFn OrvInfoShowDialog = nullptr;
    infolog::RegisterModuleAFn OrvInfoRegisterModuleA = nullptr;

private:
    InfoLogPath m_path;
};

// The module's one log lock; scoped holders leave it on every exit.
class CLogLock {
public:
    CLogLock() { InitializeCriticalSection(&m_cs); }
    ~CLogLock() { DeleteCriticalSection(&m_cs); }
    CLogLock(const CLogLock&) = delete;
    CLogLock& operator=(const CLogLock&) = delete;

    class Holder {
    public:
        explicit Holder(CLogLock& lock) : m_lock(lock) { EnterCriticalSection(&m_lock.m_cs); }
        ~Holder() { LeaveCriticalSection(&m_lock.m_cs); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

    private:
        CLogLock& m_lock;
    };

private:
    CRITICAL_SECTION m_cs;
};

// The module's one logger: the binding and the log handle (0 = logging off).
class CInfoLogger {
public:
    static CInfoLogger& Instance();

    void Open(HINSTANCE instance, const char* threadName, InfoLogPath path);
    void Close();
    // -1 when there is no handle or the entry point is not bound.
    int SetThreadName(const char* name);

    // Counted use: the first user opens, every user names its thread, the
    // last one closes; for modules whose objects share the one log.
    void Acquire(HINSTANCE instance, const char* threadName, InfoLogPath path);
    void ReleaseUse();
    int users();

    infolog::LogHandle handle() const { return m_handle; }
    CInfoLogDll& dll() { return m_dll; }
    CLogLock& lock() { return m_lock; }

private:
    CInfoLogger() = default;
    CLogLock m_lock;
    CLogLock m_useLock;
    int m_users = 0;
    CInfoLogDll m_dll;
    infolog::LogHandle m_handle = 0;
};

// Module start: bind the library, take the handle, name the thread ("MAIN").
void OpenInfoLog(HINSTANCE instance, const char* threadName = "MAIN",
                 InfoLogPath path = InfoLogPath::SharedFilesFolder);
// Module end: release the handle, free the library.
void CloseInfoLog();

// The same, counted: the log stays open while any user holds it.
void AcquireInfoLog(HINSTANCE instance, const char* threadName = "MAIN",
                    InfoLogPath path = InfoLogPath::SharedFilesFolder);
void ReleaseInfoLog();

bool IsLogEnabled(int level);
void LogTrace(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void LogDetail(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void LogAt(int level, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
void LogAtV(int level, const char* format, va_list args);

}  // namespace orv
