/*
 * Backs the core double's record with a named section, so the test program and the double see the
 * same memory within one process.
 */
#include <cstdio>

#include "MagpieDouble.h"

namespace twaintest {

MagpieRecord::MagpieRecord() {
    // One name a process: test programs run side by side.
    char name[64];
    snprintf(name, sizeof name, "orvtest_magpie_double_%lu", GetCurrentProcessId());
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(MagpieState), name);
    if (!m_mapping) return;
    m_view = static_cast<MagpieState*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(MagpieState)));
}

MagpieRecord::~MagpieRecord() {
    if (m_view) UnmapViewOfFile(m_view);
    if (m_mapping) CloseHandle(m_mapping);
}

// Needs a mapped view, so check get() for null first.
void MagpieRecord::Reset() const { *m_view = MagpieState{}; }

}  // namespace twaintest
