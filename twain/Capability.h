// The capability overrides: rotation renamed to the wrapped data source's own
// capability, duplex and feeder parked with the ISIS core around the call.
#pragma once

#include <map>
#include <memory>

#include "DsEntryCallback.h"

namespace orv::ds {


#define ORV_CAPABILITY_OPERATION(name)                                                                  \
    virtual TW_UINT16 name(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data, \
                           IDS_EntryCallback* wrapped, BYTE* passThrough)

// The base answers nothing itself: every operation leaves the call to the wrapped data source.
class CCapability {
public:
    virtual ~CCapability() = default;
    ORV_CAPABILITY_OPERATION(OnSet) { return TWRC_SUCCESS; }
    ORV_CAPABILITY_OPERATION(OnGet) { return TWRC_SUCCESS; }
    ORV_CAPABILITY_OPERATION(OnReset) { return TWRC_SUCCESS; }
    ORV_CAPABILITY_OPERATION(OnQuerySupport) { return TWRC_SUCCESS; }
    ORV_CAPABILITY_OPERATION(OnGetCurrent) { return TWRC_SUCCESS; }
    ORV_CAPABILITY_OPERATION(OnGetDefault) { return TWRC_SUCCESS; }
    ORV_CAPABILITY_OPERATION(OnSetConstraint) { return TWRC_SUCCESS; }
};

class CICAP_ROTATION final : public CCapability {
public:
    ORV_CAPABILITY_OPERATION(OnSet) override;
    ORV_CAPABILITY_OPERATION(OnGet) override;
    ORV_CAPABILITY_OPERATION(OnReset) override;
    ORV_CAPABILITY_OPERATION(OnQuerySupport) override;
    ORV_CAPABILITY_OPERATION(OnGetCurrent) override;
    ORV_CAPABILITY_OPERATION(OnGetDefault) override;
    ORV_CAPABILITY_OPERATION(OnSetConstraint) override;
};

class CCAP_DUPLEXENABLED final : public CCapability {
public:
    ORV_CAPABILITY_OPERATION(OnSet) override;
    ORV_CAPABILITY_OPERATION(OnGet) override;
    ORV_CAPABILITY_OPERATION(OnGetCurrent) override;
};

class CCAP_DUPLEXENABLED_SMP417 final : public CCapability {
public:
    CCAP_DUPLEXENABLED_SMP417();
    ORV_CAPABILITY_OPERATION(OnSet) override;
};

class CCAP_FEEDERENABLED final : public CCapability {
public:
    ORV_CAPABILITY_OPERATION(OnSet) override;
};

#undef ORV_CAPABILITY_OPERATION

using CapabilityMap = std::map<TW_UINT16, std::unique_ptr<CCapability>>;

// Built at process attach (SMP417 of PFS.ini chooses the duplex variant), emptied at detach.
void BuildCapabilityMap();
void FreeCapabilityMap();
CapabilityMap& Capabilities();

// The handlers of DG_CONTROL / DAT_CAPABILITY, one per message.
TW_UINT16 CapabilityOnSet(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*);
TW_UINT16 CapabilityOnGet(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*);
TW_UINT16 CapabilityOnReset(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*);
TW_UINT16 CapabilityOnQuerySupport(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*,
                                   BYTE*);
TW_UINT16 CapabilityOnGetCurrent(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*,
                                 BYTE*);
TW_UINT16 CapabilityOnGetDefault(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*,
                                 BYTE*);
TW_UINT16 CapabilityOnSetConstraint(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*,
                                    BYTE*);

}  // namespace orv::ds
