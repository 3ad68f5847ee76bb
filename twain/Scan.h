// The image information pre-read of memory transfers: with ICAP_AUTOSIZE on,
// the whole page is read from the wrapped data source when the application
// asks for the image information, so that it gets the page's real length;
// the kept strips then serve its strip requests.
#pragma once

#include <list>

#include "DsEntryCallback.h"

namespace orv::ds {

#define ORV_SCAN_OPERATION(name)                                                                          \
    virtual TW_UINT16 name(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data, \
                           IDS_EntryCallback* wrapped, BYTE* passThrough)

constexpr TW_UINT16 kDatOrvCustomInfo = 0x8002;  // the wrapped data source's ISIS result record

// The per-scan handler object; the base answers nothing itself.
class CScan {
public:
    virtual ~CScan() = default;
    virtual TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                               IDS_EntryCallback* wrapped, BYTE* passThrough);
    ORV_SCAN_OPERATION(OnGetImageInfo) { return TWRC_SUCCESS; }
    ORV_SCAN_OPERATION(OnImageMemXferGet) { return TWRC_SUCCESS; }
    ORV_SCAN_OPERATION(OnEndXfer) { return TWRC_SUCCESS; }
    ORV_SCAN_OPERATION(OnCustomGet) { return TWRC_SUCCESS; }
    ORV_SCAN_OPERATION(OnEnableDS) { return TWRC_SUCCESS; }
    ORV_SCAN_OPERATION(OnProcessEvent) { return TWRC_SUCCESS; }
    ORV_SCAN_OPERATION(OnDisableDS) { return TWRC_SUCCESS; }
    ORV_SCAN_OPERATION(OnSetupMemXferGet) {
        *passThrough = 1;
        return TWRC_SUCCESS;
    }
};

// A page's strips end here at the latest: a wrapped data source that never
// ends its page must not take all memory (2 MB strips: 8 GB, far beyond any page).
constexpr size_t kMaxPreReadStrips = 4096;

class CScanAtGETIMAGEINFO final : public CScan {
public:
    enum Mode { kPreRead = 0, kForward = 1 };

    explicit CScanAtGETIMAGEINFO(Mode mode);
    ~CScanAtGETIMAGEINFO() override;
    CScanAtGETIMAGEINFO(const CScanAtGETIMAGEINFO&) = delete;
    CScanAtGETIMAGEINFO& operator=(const CScanAtGETIMAGEINFO&) = delete;

    ORV_SCAN_OPERATION(OnGetImageInfo) override;
    ORV_SCAN_OPERATION(OnImageMemXferGet) override;
    ORV_SCAN_OPERATION(OnEndXfer) override;
    ORV_SCAN_OPERATION(OnCustomGet) override;
    ORV_SCAN_OPERATION(OnEnableDS) override;
    ORV_SCAN_OPERATION(OnProcessEvent) override;
    ORV_SCAN_OPERATION(OnDisableDS) override;
    ORV_SCAN_OPERATION(OnSetupMemXferGet) override;

    Mode mode() const { return m_mode; }

private:
    struct Strip {
        TW_IMAGEMEMXFER xfer;  // as the wrapped data source filled it; Memory.TheMem is ours
        TW_UINT16 rc;
    };

    TW_UINT16 PreRead(TW_IDENTITY* origin, IDS_EntryCallback* wrapped, BYTE* passThrough);
    // Every strip of the page into m_listMemRet; throws when one cannot be kept.
    void ReadStrips(TW_IDENTITY* origin, IDS_EntryCallback& own);
    void DropStrips();

    Mode m_mode;
    TW_IMAGEINFO m_imageInfo;
    TW_SETUPMEMXFER m_setupMem;
    std::list<Strip> m_listMemRet;
    // Between the pre-read and MSG_ENDXFER the kept information answers, also
    // once the last strip has been served.
    bool m_pageRead = false;
    // A pre-read that ran out of memory: the page's strips are gone, so the
    // page fails until MSG_ENDXFER.
    bool m_pageLost = false;
};

#undef ORV_SCAN_OPERATION

// The handlers of the wrapper's table that reach the transfer object.
TW_UINT16 ScanOnGetImageInfo(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*);
TW_UINT16 ScanOnSetupMemXferGet(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*,
                                BYTE*);
TW_UINT16 ScanOnImageMemXferGet(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*,
                                BYTE*);
TW_UINT16 ScanOnEndXfer(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*);
TW_UINT16 ScanOnEnableDS(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*);
TW_UINT16 ScanOnDisableDS(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*);

// The transfer object is destroyed at process detach too.
void DestroyTransferObject();

}  // namespace orv::ds
