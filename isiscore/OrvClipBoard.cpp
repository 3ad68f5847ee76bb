/*
 * Keeps COM interface pointers under integer ids and holds one reference for each stored pointer.
 * Storing takes a reference, reading hands out a further one for the caller to release, and what
 * is still stored is released when the object's own count reaches zero.
 */
#include "OrvClipBoard.h"

#include "orv/IsisErrors.h"

namespace orv::core {

COrvClipBoard::~COrvClipBoard() {
    for (auto& entry : m_entries) {
        if (entry.second) entry.second->Release();
    }
}

HRESULT STDMETHODCALLTYPE COrvClipBoard::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvClipBoard)) return E_NOINTERFACE;
    *out = static_cast<IOrvClipBoard*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE COrvClipBoard::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE COrvClipBoard::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    return left;
}

int STDMETHODCALLTYPE COrvClipBoard::get_from_clipboad(int id, IUnknown** out) {
    if (out == nullptr) return isis::kBadArgument;
    auto found = m_entries.find(id);
    *out = found == m_entries.end() ? nullptr : found->second;
    if (*out == nullptr) return isis::kEmptyEntry;
    (*out)->AddRef();
    return 0;
}

int STDMETHODCALLTYPE COrvClipBoard::set_to_clipboad(int id, IUnknown* value) {
    IUnknown*& entry = m_entries[id];
    // The new value gains its reference before the old one loses its own, so storing the pointer
    // already there cannot destroy it.
    if (value) value->AddRef();
    if (entry) entry->Release();
    entry = value;
    return 0;
}

}  // namespace orv::core
