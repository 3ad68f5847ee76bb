// The data sink of one ScanReadData call: each Write wraps a piece of page
// data into a kit data message, which the driver hands to the kit.
#pragma once

#include "SDKDriverBaseC.h"
#include "orv/IsisCore.h"

namespace orv::pxn {

// The page data message: the kit's data message (kind 3), its bytes in the
// same allocation as its fields.
using CReadDataMsg = kit::SDKMsgDataC;

class CReadDataStream : public IOrvDataStream {
public:
    CReadDataStream() = default;
    CReadDataStream(const CReadDataStream&) = delete;
    CReadDataStream& operator=(const CReadDataStream&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    int STDMETHODCALLTYPE Write(const void* data, UINT length) override;
    void STDMETHODCALLTYPE Destroy() override { delete this; }

    // The message of the last Write; the stream gives up ownership.
    CReadDataMsg* Take();

private:
    virtual ~CReadDataStream();
    volatile LONG m_refs = 1;  // ScanReadData's own reference
    CReadDataMsg* m_pMsg = nullptr;
};

}  // namespace orv::pxn
