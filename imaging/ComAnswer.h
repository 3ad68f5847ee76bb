// The QueryInterface rule that every object of this library follows.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <initializer_list>

namespace orv {

// E_POINTER for a null out; the object itself, with a reference added, for
// IUnknown and each identifier it implements; E_NOINTERFACE otherwise.
inline HRESULT AnswerQuery(IUnknown* self, REFIID iid, void** out, std::initializer_list<IID> implemented) {
    if (!out) return E_POINTER;
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID& candidate : implemented) known = known || IsEqualIID(iid, candidate);
    if (!known) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = self;
    self->AddRef();
    return S_OK;
}

}  // namespace orv
