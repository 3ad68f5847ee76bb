/*
 * Keeps a library loaded by counting its users under one critical section, so the count and the
 * module handle change together.
 */
#include "CountedLibrary.h"

#include "CriticalSectionLock.h"
#include "SharedLibrary.h"

namespace orv {

CCountedSharedLibrary::CCountedSharedLibrary(const char* name) : m_name(name) { InitializeCriticalSection(&m_cs); }

CCountedSharedLibrary::~CCountedSharedLibrary() { DeleteCriticalSection(&m_cs); }

void CCountedSharedLibrary::Acquire() {
    CriticalSectionLock hold(m_cs);
    // A failed load still counts its user, so loading is not tried again until the count has
    // returned to zero.
    if (m_users++ == 0) m_module = LoadSharedLibrary(m_name);
}

void CCountedSharedLibrary::Release() {
    CriticalSectionLock hold(m_cs);
    // A release without a matching acquire is ignored, which keeps the count from going negative.
    if (m_users == 0) return;
    if (--m_users == 0 && m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
}

HMODULE CCountedSharedLibrary::module() {
    CriticalSectionLock hold(m_cs);
    return m_module;
}

int CCountedSharedLibrary::users() {
    CriticalSectionLock hold(m_cs);
    return m_users;
}

}  // namespace orv
