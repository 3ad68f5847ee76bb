// The way into the wrapped data source: one call of its DS_Entry, with the
// pass-through flag of the handler that made it cleared.
#pragma once

#include <windows.h>

#include "orv/Twain.h"

namespace orv::ds {

using DsEntryProc = TW_UINT16(WINAPI*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*);

class IDS_EntryCallback {
public:
    virtual TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                               void* data) = 0;

protected:
    ~IDS_EntryCallback() = default;
};

// Built by DS_Entry for one call; without a wrapped entry every call fails.
class CDS_EntryCallback final : public IDS_EntryCallback {
public:
    CDS_EntryCallback(DsEntryProc entry, BYTE* passThrough) : m_entry(entry), m_passThrough(passThrough) {}
    TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                       void* data) override;

private:
    DsEntryProc m_entry;
    BYTE* m_passThrough;
};

// The wrapper's own calls during one handler: they carry the application's
// origin whatever origin they are given.
class CDsEntryWrapper final : public IDS_EntryCallback {
public:
    CDsEntryWrapper(BYTE* passThrough, IDS_EntryCallback* wrapped, TW_IDENTITY* origin)
        : m_passThrough(passThrough), m_wrapped(wrapped), m_origin(origin) {}
    TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                       void* data) override;

private:
    BYTE* m_passThrough;
    IDS_EntryCallback* m_wrapped;
    TW_IDENTITY* m_origin;
};

// A handler of the wrapper's table (and of the transfer object's).
using Handler = TW_UINT16 (*)(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                              void* data, IDS_EntryCallback* wrapped, BYTE* passThrough);

}  // namespace orv::ds
