/*
 * Routes thread creation and COM setup for workers through two replaceable function pointers,
 * which start out as the built-in versions. The setters swap them without a lock, so they belong
 * before any worker starts.
 */
#include "WorkerThreads.h"

#include <objbase.h>

namespace glassbed {

namespace {

mfc::CWinThread* BuiltInStarter(mfc::AFX_THREADPROC proc, LPVOID param, const char*) {
    // Made suspended, so the caller can finish its setup and must resume the thread before proc
    // runs.
    return mfc::AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
}

// COM is set up per thread: a success has to be balanced by CoUninitialize on the same thread.
HRESULT BuiltInCom(const char*) { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

WorkerThreadStarter g_starter = BuiltInStarter;
WorkerComInitializer g_com = BuiltInCom;

}  // namespace

mfc::CWinThread* StartWorkerThread(mfc::AFX_THREADPROC proc, LPVOID param, const char* name) {
    return g_starter(proc, param, name);
}

HRESULT InitializeWorkerCom(const char* name) { return g_com(name); }

WorkerThreadStarter SetWorkerThreadStarter(WorkerThreadStarter starter) {
    const WorkerThreadStarter previous = g_starter;
    g_starter = starter ? starter : BuiltInStarter;
    return previous;
}

WorkerComInitializer SetWorkerComInitializer(WorkerComInitializer initializer) {
    const WorkerComInitializer previous = g_com;
    g_com = initializer ? initializer : BuiltInCom;
    return previous;
}

}  // namespace glassbed
