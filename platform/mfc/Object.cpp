/*
 * Gives objects a run-time type test and command targets a table lookup for messages. Both work on
 * linked static records: the search starts at the record of the object's own class and follows the
 * base links until it finds a match or meets null. OnCmdMsg uses the table lookup to run command
 * handlers.
 */
#include "mfc/MessageMap.h"
#include "mfc/Object.h"

namespace mfc {

const CRuntimeClass* CObject::GetThisClass() {
    static const CRuntimeClass runtimeClass = {"CObject", int(sizeof(CObject)), nullptr};
    return &runtimeClass;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == base) return TRUE;
    }
    return FALSE;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The most derived map is searched first, so its entry wins over a base's. Both ends of the ID
// range count: an entry from 100 to 110 takes ID 110 but not 111.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
            if (entry->nMessage == message && entry->nCode == code && id >= entry->nID && id <= entry->nLastID) {
                return entry;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code) {
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, UINT(code), id);
    if (!entry) return FALSE;
    switch (entry->nSig) {
    case AfxSigCmd_v:
        (this->*entry->pfn)();
        return TRUE;
    case AfxSigCmd_RANGE:
        (this->*AfxMsgFn<void (CCmdTarget::*)(UINT)>(entry->pfn))(id);
        return TRUE;
    // An entry with another signature is reported as not handled, although it was found.
    default:
        return FALSE;
    }
}

}  // namespace mfc
