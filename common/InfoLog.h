// The levelled log: one binding of the logging library and one log handle per
// module, four printf-style writers, serialised by one lock per module.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <type_traits>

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

// The entry points that differ between the single-byte and the wide build.
template <typename Char>
struct InfoLogEntries;

template <>
struct InfoLogEntries<char> {
    using WriteLogFn = infolog::WriteLogAFn;
    using GetLogPathFn = infolog::GetLogPathAFn;
    using SetThreadNameFn = infolog::SetThreadNameAFn;
    using GetThreadNameFn = infolog::GetThreadNameAFn;
    using RegisterModuleFn = infolog::RegisterModuleAFn;
    static constexpr const char* kWriteLog = "OrvInfoWriteLogA";
    static constexpr const char* kGetLogPath = "OrvInfoGetLogPathA";
    static constexpr const char* kSetThreadName = "OrvInfoSetThreadNameA";
    static constexpr const char* kGetThreadName = "OrvInfoGetThreadNameA";
    static constexpr const char* kRegisterModule = "OrvInfoRegisterModuleA";
};

template <>
struct InfoLogEntries<wchar_t> {
    using WriteLogFn = infolog::WriteLogWFn;
    using GetLogPathFn = infolog::GetLogPathWFn;
    using SetThreadNameFn = infolog::SetThreadNameWFn;
    using GetThreadNameFn = infolog::GetThreadNameWFn;
    using RegisterModuleFn = infolog::RegisterModuleWFn;
    static constexpr const char* kWriteLog = "OrvInfoWriteLogW";
    static constexpr const char* kGetLogPath = "OrvInfoGetLogPathW";
    static constexpr const char* kSetThreadName = "OrvInfoSetThreadNameW";
    static constexpr const char* kGetThreadName = "OrvInfoGetThreadNameW";
    static constexpr const char* kRegisterModule = "OrvInfoRegisterModuleW";
};

// The binding of the logging library, in either build; the library's path is
// plain text in both.
template <typename Char>
class BasicInfoLogDll : public COrvDll2 {
public:
    using Entries = InfoLogEntries<Char>;

    explicit BasicInfoLogDll(InfoLogPath path = InfoLogPath::SharedFilesFolder) : m_path(path) {}

    int32_t resolve() override;
    const char* dll_path(char* buffer) override;
    void set_path(InfoLogPath path) { m_path = path; }

    infolog::CreateInfoHandleFn OrvInfoCreateInfoHandle = nullptr;
    infolog::ReleaseInfoHandleFn OrvInfoReleaseInfoHandle = nullptr;
    infolog::RemoveThreadNameFn OrvInfoRemoveThreadName = nullptr;
    infolog::ShowDialogFn OrvInfoShowDialog = nullptr;
    typename Entries::WriteLogFn WriteLog = nullptr;
    typename Entries::GetLogPathFn GetLogPath = nullptr;
    typename Entries::SetThreadNameFn SetThreadName = nullptr;
    typename Entries::GetThreadNameFn GetThreadName = nullptr;
    typename Entries::RegisterModuleFn RegisterModule = nullptr;

private:
    InfoLogPath m_path;
};

// The single-byte binding, its entry points also under their A names.
class CInfoLogDll : public BasicInfoLogDll<char> {
public:
    using BasicInfoLogDll::BasicInfoLogDll;
    infolog::WriteLogAFn& OrvInfoWriteLogA = WriteLog;
    infolog::GetLogPathAFn& OrvInfoGetLogPathA = GetLogPath;
    infolog::SetThreadNameAFn& OrvInfoSetThreadNameA = SetThreadName;
    infolog::GetThreadNameAFn& OrvInfoGetThreadNameA = GetThreadName;
    infolog::RegisterModuleAFn& OrvInfoRegisterModuleA = RegisterModule;
};

extern template class BasicInfoLogDll<char>;
extern template class BasicInfoLogDll<wchar_t>;

// The wide binding (the service tool's), under the W names.
class CInfoLogDllW : public BasicInfoLogDll<wchar_t> {
public:
    using BasicInfoLogDll::BasicInfoLogDll;
    infolog::WriteLogWFn& OrvInfoWriteLogW = WriteLog;
    infolog::GetLogPathWFn& OrvInfoGetLogPathW = GetLogPath;
    infolog::SetThreadNameWFn& OrvInfoSetThreadNameW = SetThreadName;
    infolog::GetThreadNameWFn& OrvInfoGetThreadNameW = GetThreadName;
    infolog::RegisterModuleWFn& OrvInfoRegisterModuleW = RegisterModule;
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
// A module of the single-byte build uses CInfoLogger, the service tool CInfoLoggerW.
template <typename Char>
class BasicInfoLogger {
public:
    using Dll = std::conditional_t<std::is_same_v<Char, wchar_t>, CInfoLogDllW, CInfoLogDll>;

    static BasicInfoLogger& Instance();

    void Open(HINSTANCE instance, const Char* threadName, InfoLogPath path);
    void Close();
    // -1 when there is no handle or the entry point is not bound.
    int SetThreadName(const Char* name);

    // Counted use: the first user opens, every user names its thread, the
    // last one closes; for modules whose objects share the one log.
    void Acquire(HINSTANCE instance, const Char* threadName, InfoLogPath path);
    void ReleaseUse();
    int users();

    infolog::LogHandle handle() const { return m_handle; }
    Dll& dll() { return m_dll; }
    CLogLock& lock() { return m_lock; }

private:
    BasicInfoLogger() = default;
    CLogLock m_lock;
    CLogLock m_useLock;
    int m_users = 0;
    Dll m_dll;
    infolog::LogHandle m_handle = 0;
};

extern template class BasicInfoLogger<char>;
extern template class BasicInfoLogger<wchar_t>;

using CInfoLogger = BasicInfoLogger<char>;
using CInfoLoggerW = BasicInfoLogger<wchar_t>;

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

// The wide forms of the service tool: formats in UTF-16, written through the
// W entry points of its own logger (CInfoLoggerW). A "%s" here takes a wide string.
void OpenInfoLogW(HINSTANCE instance, const wchar_t* threadName = L"MAIN",
                  InfoLogPath path = InfoLogPath::BareName);
void CloseInfoLogW();
bool IsLogEnabledW(int level);
void LogTrace(const wchar_t* format, ...);
void LogError(const wchar_t* format, ...);
void LogInfo(const wchar_t* format, ...);
void LogDetail(const wchar_t* format, ...);
void LogAtV(int level, const wchar_t* format, va_list args);

}  // namespace orv
