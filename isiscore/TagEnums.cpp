/*
 * Serves fixed lists of choices, LONG values or page sizes, by index through reference-counted
 * interfaces. Create returns a list that carries one reference for its caller, and the Release
 * that brings the count to zero deletes the object. The entries stay as they were at construction;
 * which of them is current is worked out by comparison at each read, so a later change of the
 * current page size name shows at once.
 */
#include "TagEnums.h"

#include <new>

namespace orv::core {

namespace {

constexpr const char* kNoName = " ";

// IUnknown is the one interface answered, so asking by a list interface's own id yields
// E_NOINTERFACE and a null *out. On success the caller owns the added reference.
template <typename Self>
HRESULT QueryUnknown(Self* self, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(self);
    self->AddRef();
    return S_OK;
}

}  // namespace

CEnumLong* CEnumLong::Create(std::vector<LONG> values, LONG current) {
    // With nothrow, a failed allocation of the object gives null instead of an exception, so
    // callers must test the result.
    return new (std::nothrow) CEnumLong(std::move(values), current);
}

HRESULT STDMETHODCALLTYPE CEnumLong::QueryInterface(REFIID iid, void** out) { return QueryUnknown(this, iid, out); }

ULONG STDMETHODCALLTYPE CEnumLong::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CEnumLong::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    // Tests the local count, not m_ref: another holder's Release could delete the object in
    // between.
    if (left > 0) return left;
    delete this;
    return 0;
}

int STDMETHODCALLTYPE CEnumLong::GetCount() { return static_cast<int>(m_values.size()); }

LONG STDMETHODCALLTYPE CEnumLong::GetAt(int index, BYTE* isCurrent) {
    // An index out of range answers 0 and leaves *isCurrent untouched. As 0 can also be a real
    // value, callers should stay below GetCount.
    if (index < 0 || static_cast<size_t>(index) >= m_values.size()) return 0;
    const LONG value = m_values[static_cast<size_t>(index)];
    if (isCurrent) *isCurrent = value == m_current ? 1 : 0;
    return value;
}

CEnumPageSize* CEnumPageSize::Create(std::vector<PageSizeEntry> entries, std::string current) {
    return new (std::nothrow) CEnumPageSize(std::move(entries), std::move(current));
}

HRESULT STDMETHODCALLTYPE CEnumPageSize::QueryInterface(REFIID iid, void** out) {
    return QueryUnknown(this, iid, out);
}

ULONG STDMETHODCALLTYPE CEnumPageSize::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CEnumPageSize::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    if (left > 0) return left;
    delete this;
    return 0;
}

int STDMETHODCALLTYPE CEnumPageSize::GetCount() { return static_cast<int>(m_entries.size()); }

const char* STDMETHODCALLTYPE CEnumPageSize::GetName(int index, BYTE* isCurrent) {
    // A bad index yields a one-blank text rather than null, and *isCurrent is not written.
    if (!Valid(index)) return kNoName;
    const PageSizeEntry& entry = m_entries[static_cast<size_t>(index)];
    if (isCurrent) *isCurrent = entry.name == m_current ? 1 : 0;
    // The pointer leads into the list's own entry, so it is good only while the list is alive.
    return entry.name.c_str();
}

LONG STDMETHODCALLTYPE CEnumPageSize::GetWidth(int index) {
    return Valid(index) ? m_entries[static_cast<size_t>(index)].width : 0;
}

LONG STDMETHODCALLTYPE CEnumPageSize::GetLength(int index) {
    return Valid(index) ? m_entries[static_cast<size_t>(index)].length : 0;
}

// The comparison is exact, including upper and lower case.
bool CEnumPageSize::Contains(const std::string& name) const {
    for (const PageSizeEntry& entry : m_entries) {
        if (entry.name == name) return true;
    }
    return false;
}

}  // namespace orv::core
