/*
 * Keeps COM pointers under integer keys and counts references on both sides: storing takes one for
 * the map, fetching takes one for the caller, and the destructor gives back what the map still
 * holds. The store itself starts with a count of one, and the last Release deletes it. Both
 * accessors run inside GuardedIsis and turn a failed map allocation into an ISIS code.
 */
#include "InformationStore.h"

#include <new>
#include "orv/EntryGuard.h"

namespace orv {

CInformationStore::~CInformationStore() {
    for (auto& entry : m_entries)
        if (entry.second) entry.second->Release();
}

HRESULT STDMETHODCALLTYPE CInformationStore::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvInformationStore)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = static_cast<IOrvInformationStore*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CInformationStore::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CInformationStore::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

int STDMETHODCALLTYPE CInformationStore::get_information(int32_t key, IUnknown** out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (!out) return isis::kBadArgument;
        IUnknown* entry = nullptr;
        try {
            // Inserting that entry can allocate, so even a read can run out of memory.
            entry = m_entries[key];  // a key never set gets an empty entry
        } catch (const std::bad_alloc&) {
            *out = nullptr;
            return isis::kOutOfMemory;
        }
        *out = entry;
        if (!entry) return isis::kEmptyEntry;
        entry->AddRef();
        return 0;
    });
}

int STDMETHODCALLTYPE CInformationStore::set_information(int32_t key, IUnknown* object) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        IUnknown** slot = nullptr;
        try {
            slot = &m_entries[key];
        } catch (const std::bad_alloc&) {
            return isis::kOutOfMemory;
        }
        // The new reference first: storing the object already held must not free it.
        if (object) object->AddRef();
        // A null object empties the slot but leaves the key in the map, and it then reads back as
        // kEmptyEntry.
        IUnknown* old = *slot;
        *slot = object;
        // Released only after the slot holds the new pointer, so code run by this Release cannot
        // find the old one in the map.
        if (old) old->Release();
        return 0;
    });
}

}  // namespace orv
