/*
 * Both classes clear the flag before calling on, so even a failed call counts as made and is not
 * repeated; CDsEntryWrapper also puts in its stored origin.
 */
#include "DsEntryCallback.h"

namespace orv::ds {

TW_UINT16 CDS_EntryCallback::DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                      void* data) {
    *m_passThrough = 0;
    if (!m_entry) return TWRC_FAILURE;
    return m_entry(origin, group, dat, msg, data);
}

TW_UINT16 CDsEntryWrapper::DS_Entry(TW_IDENTITY*, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                    void* data) {
    *m_passThrough = 0;
    return m_wrapped->DS_Entry(m_origin, group, dat, msg, data);
}

}  // namespace orv::ds
