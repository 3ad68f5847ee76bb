// How the pipeline controllers make their worker threads and set up COM on
// them; tests replace either to show what happens when one fails.
#pragma once

#include <windows.h>

#include "mfc/WinThread.h"

namespace glassbed {

// A new thread running proc(param), made suspended at normal priority with
// the default stack; null when it cannot be made.
using WorkerThreadStarter = mfc::CWinThread* (*)(mfc::AFX_THREADPROC proc, LPVOID param, const char* name);
// COM for the calling worker thread (apartment model).
using WorkerComInitializer = HRESULT (*)(const char* name);

mfc::CWinThread* StartWorkerThread(mfc::AFX_THREADPROC proc, LPVOID param, const char* name);
HRESULT InitializeWorkerCom(const char* name);

// Null restores the built-in one; each answers the one it replaced.
WorkerThreadStarter SetWorkerThreadStarter(WorkerThreadStarter starter);
WorkerComInitializer SetWorkerComInitializer(WorkerComInitializer initializer);

// The names the controllers give their threads.
constexpr const char* kScanThreadName = "SCAN";
constexpr const char* kImageProcessThreadName = "IMAGE PROCESS";

}  // namespace glassbed
