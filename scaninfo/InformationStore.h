// The keyed store of interface pointers that travels with one page.
#pragma once

#include <map>

#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/OrvInformationStore.h"

namespace orv {

// The library's translation of a failing HRESULT into an ISIS code: missing
// files and modules, a full disk and no memory keep their meaning; anything
// else is a library that failed to load. Successes pass through.
constexpr int AlmanacErrorFromHresult(int32_t hr) { return IsisErrorFromHresult(hr, isis::kLibraryLoadFailed); }

class CInformationStore final : public IOrvInformationStore {
public:
    CInformationStore() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE get_information(int32_t key, IUnknown** out) override;
    int STDMETHODCALLTYPE set_information(int32_t key, IUnknown* object) override;
    int STDMETHODCALLTYPE Reserved5(LONG, LONG) override { return isis::kBadArgument; }
    int STDMETHODCALLTYPE Reserved6(LONG, LONG) override { return isis::kBadArgument; }
    int STDMETHODCALLTYPE Reserved7(LONG, LONG) override { return isis::kBadArgument; }
    int STDMETHODCALLTYPE Reserved8(LONG, LONG) override { return isis::kBadArgument; }

private:
    ~CInformationStore();

    LONG m_refs = 1;
    std::map<int32_t, IUnknown*> m_entries;  // each non-null entry holds one reference
};

}  // namespace orv
