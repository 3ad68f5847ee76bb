/*
 * Routes a capability call to the object that the map holds for its capability id. A CapabilityOn
 * handler goes through Dispatch, which reads the id from the data argument and calls the matching
 * virtual method. That method forwards through `wrapped`, which clears the pass-through flag, or
 * answers by itself. When the map has no object for the id, the flag stays set and DS_Entry's
 * dispatcher sends the call on unchanged.
 */
#include "Capability.h"

#include <new>

#include "DsModule.h"
#include "InfoLog.h"

namespace orv::ds {

namespace {

using SetCurrentCapabilityFn = LONG_PTR(WINAPI*)(LONG_PTR);

// Only a core that the process already holds is told; the data source never
// loads it for this.
void ParkCapability(LONG_PTR value) {
    // Takes no reference, so there is nothing to free. Without the module or its export this does
    // nothing.
    const HMODULE core = GetModuleHandleA("magpie.dll");
    if (!core) return;
    auto park = reinterpret_cast<SetCurrentCapabilityFn>(
        reinterpret_cast<void*>(GetProcAddress(core, "SetCurrentCapability")));
    if (park) park(value);
}

// The id is set just for the length of the wrapped call and goes back to 0 whatever that call
// returns.
TW_UINT16 CallParked(TW_UINT16 capability, TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                     void* data, IDS_EntryCallback* wrapped) {
    ParkCapability(capability);
    const TW_UINT16 rc = wrapped->DS_Entry(origin, group, dat, msg, data);
    ParkCapability(0);
    return rc;
}

TW_UINT16 CallRenamed(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                      IDS_EntryCallback* wrapped) {
    auto* cap = static_cast<TW_CAPABILITY*>(data);
    // The structure belongs to the caller and is changed in place. Its id is put back even after a
    // failure, or the caller would find a capability it never asked for; what the wrapped source
    // wrote in the other fields stays.
    const TW_UINT16 kept = cap->Cap;
    cap->Cap = CCAP_ORV_ORIENTATION;
    const TW_UINT16 rc = wrapped->DS_Entry(origin, group, dat, msg, data);
    cap->Cap = kept;
    return rc;
}

template <typename Operation>
TW_UINT16 Dispatch(Operation operation, TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                   void* data, IDS_EntryCallback* wrapped, BYTE* passThrough) {
    // Needs a non-null data argument; DS_Entry's dispatcher looks up a handler only when there is
    // one.
    const TW_UINT16 id = static_cast<TW_CAPABILITY*>(data)->Cap;
    const auto found = Capabilities().find(id);
    // Success here is not the final answer: the flag is still 1, so the caller replaces it with
    // the wrapped source's result. An entry left null by a failed allocation is treated the same
    // way.
    if (found == Capabilities().end() || !found->second) return TWRC_SUCCESS;
    return (found->second.get()->*operation)(origin, group, dat, msg, data, wrapped, passThrough);
}

}  // namespace

// All seven operations do the same rename. The flag parameter is unnamed because the wrapped call
// clears it.
#define ORV_ROTATION(name)                                                                                 \
    TW_UINT16 CICAP_ROTATION::name(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,     \
                                   void* data, IDS_EntryCallback* wrapped, BYTE*) {                    \
        return CallRenamed(origin, group, dat, msg, data, wrapped);                                        \
    }
ORV_ROTATION(OnSet)
ORV_ROTATION(OnGet)
ORV_ROTATION(OnReset)
ORV_ROTATION(OnQuerySupport)
ORV_ROTATION(OnGetCurrent)
ORV_ROTATION(OnGetDefault)
ORV_ROTATION(OnSetConstraint)
#undef ORV_ROTATION

#define ORV_PARKED(cls, name, capability)                                                                 \
    TW_UINT16 cls::name(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data, \
                        IDS_EntryCallback* wrapped, BYTE*) {                                               \
        return CallParked(capability, origin, group, dat, msg, data, wrapped);                             \
    }
ORV_PARKED(CCAP_DUPLEXENABLED, OnSet, CAP_DUPLEXENABLED)
ORV_PARKED(CCAP_DUPLEXENABLED, OnGet, CAP_DUPLEXENABLED)
ORV_PARKED(CCAP_DUPLEXENABLED, OnGetCurrent, CAP_DUPLEXENABLED)
ORV_PARKED(CCAP_FEEDERENABLED, OnSet, CAP_FEEDERENABLED)
#undef ORV_PARKED

CCAP_DUPLEXENABLED_SMP417::CCAP_DUPLEXENABLED_SMP417() {
    LogTrace("[SMP417]constructer CCAP_DUPLEXENABLED_SMP417()");
}

TW_UINT16 CCAP_DUPLEXENABLED_SMP417::OnSet(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*,
                                           IDS_EntryCallback*, BYTE* passThrough) {
    *passThrough = 0;
    // No wrapped call is made, so the flag had to be cleared by hand above; otherwise the set
    // would still be passed on. The application sees success while the setting stays as it was.
    // The other operations are not overridden and pass through.
    LogTrace("[SMP417]ignore SetCapability.");
    return TWRC_SUCCESS;
}

CapabilityMap& Capabilities() {
    static CapabilityMap map;
    return map;
}

void BuildCapabilityMap() {
    CapabilityMap& map = Capabilities();
    map[ICAP_ROTATION].reset(new (std::nothrow) CICAP_ROTATION);
    // Both variants sit under the same id, so exactly one of them answers until the map is
    // rebuilt.
    if (PfsInt("SMP417", 0) != 0) {
        map[CAP_DUPLEXENABLED].reset(new (std::nothrow) CCAP_DUPLEXENABLED_SMP417);
    } else {
        map[CAP_DUPLEXENABLED].reset(new (std::nothrow) CCAP_DUPLEXENABLED);
    }
    map[CAP_FEEDERENABLED].reset(new (std::nothrow) CCAP_FEEDERENABLED);
}

void FreeCapabilityMap() { Capabilities().clear(); }

// Fixes one operation per function, giving each the plain signature of Handler.
#define ORV_CAP_HANDLER(handler, operation)                                                                  \
    TW_UINT16 handler(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,    \
                      IDS_EntryCallback* wrapped, BYTE* passThrough) {                                       \
        return Dispatch(&CCapability::operation, origin, group, dat, msg, data, wrapped, passThrough);       \
    }
ORV_CAP_HANDLER(CapabilityOnSet, OnSet)
ORV_CAP_HANDLER(CapabilityOnGet, OnGet)
ORV_CAP_HANDLER(CapabilityOnReset, OnReset)
ORV_CAP_HANDLER(CapabilityOnQuerySupport, OnQuerySupport)
ORV_CAP_HANDLER(CapabilityOnGetCurrent, OnGetCurrent)
ORV_CAP_HANDLER(CapabilityOnGetDefault, OnGetDefault)
ORV_CAP_HANDLER(CapabilityOnSetConstraint, OnSetConstraint)
#undef ORV_CAP_HANDLER

}  // namespace orv::ds
