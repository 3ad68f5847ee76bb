/*
 * Reads a whole page ahead of the application and then plays it back strip by strip. The ScanOn
 * functions create, use and delete one shared transfer object; its Dispatch picks the operation
 * and forwards the call when that operation raises passThrough. In pre-read mode the image
 * information request has to come first on a page, since it fills the strip list that the strip
 * requests empty, and MSG_ENDXFER clears what is left before the next page. An object made by a
 * strip request runs in forward mode instead and hands every call on.
 */
#include "Scan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CapabilityAccess.h"
#include "InfoLog.h"

namespace orv::ds {

namespace {

using Operation = TW_UINT16 (CScan::*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*,
                                       IDS_EntryCallback*, BYTE*);

// The pointers name CScan's virtual operations, so a call through one runs the override of the
// object's own class.
struct ScanRow {
    TW_UINT32 group;
    TW_UINT16 dat;
    TW_UINT16 msg;
    Operation operation;
};

// DAT 0x8002 and DAT_EVENT never reach the object (the wrapper's table has no
// row for them); they stay so that a row added there finds its operation.
const ScanRow kScanRows[] = {
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &CScan::OnEnableDS},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &CScan::OnDisableDS},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &CScan::OnGetImageInfo},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &CScan::OnImageMemXferGet},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &CScan::OnEndXfer},
    {DG_CONTROL, kDatOrvCustomInfo, MSG_GET, &CScan::OnCustomGet},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &CScan::OnProcessEvent},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &CScan::OnSetupMemXferGet},
    {0, 0, 0, nullptr},
};

CScanAtGETIMAGEINFO* g_scan = nullptr;

// Memory.TheMem carries a global handle or an address as a number, as its flags say; these two
// convert the handle form.
HGLOBAL AsHandle(TW_UINT32 value) { return static_cast<HGLOBAL>(TwPtr(value)); }
TW_UINT32 FromHandle(HGLOBAL handle) { return TwAddr(handle); }

}  // namespace

// An operation that leaves passThrough at 0 has answered, and its code is returned. If it raises
// the flag, its code is dropped and the wrapped data source gets the call, as for a triplet with
// no row. An operation that forwards the call itself must leave the flag at 0, or the call would
// go out twice.
TW_UINT16 CScan::Dispatch(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                          IDS_EntryCallback* wrapped, BYTE* passThrough) {
    for (const ScanRow* row = kScanRows; row->group != 0; ++row) {
        if (row->group != group || row->dat != dat || row->msg != msg) continue;
        *passThrough = 0;
        const TW_UINT16 rc = (this->*(row->operation))(origin, group, dat, msg, data, wrapped, passThrough);
        if (!*passThrough) return rc;
        break;
    }
    return wrapped->DS_Entry(origin, group, dat, msg, data);
}

CScanAtGETIMAGEINFO::CScanAtGETIMAGEINFO(Mode mode) : m_mode(mode) {
    LogTrace("/////////CScanAtGETIMAGEINFO::CScanAtGETIMAGEINFO()/////////");
    // OnSetupMemXferGet copies its record out without a check, so both start as zeros rather than
    // as indeterminate bytes.
    std::memset(&m_imageInfo, 0, sizeof m_imageInfo);
    std::memset(&m_setupMem, 0, sizeof m_setupMem);
}

CScanAtGETIMAGEINFO::~CScanAtGETIMAGEINFO() {
    LogTrace("/////////CScanAtGETIMAGEINFO::~CScanAtGETIMAGEINFO()/////////");
    DropStrips();
}

// Frees the blocks as well as the records. A strip that ended the page without a block has TheMem
// 0 and is skipped.
void CScanAtGETIMAGEINFO::DropStrips() {
    for (Strip& strip : m_listMemRet) {
        if (strip.xfer.Memory.TheMem) GlobalFree(AsHandle(strip.xfer.Memory.TheMem));
    }
    m_listMemRet.clear();
}

// Gathers the page in three steps: the image information, the buffer sizes, then the strips. An
// error code from the first two leaves m_pageRead false and the list empty, so the next image
// information request starts over.
TW_UINT16 CScanAtGETIMAGEINFO::PreRead(TW_IDENTITY* origin, IDS_EntryCallback* wrapped, BYTE* passThrough) {
    CDsEntryWrapper own(passThrough, wrapped, origin);

    TW_IMAGEINFO info;
    std::memset(&info, 0, sizeof info);
    TW_UINT16 rc = own.DS_Entry(origin, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS) {
        LogError("DS_Entry() error %d in CScanAtGETIMAGEINFO::OnGetImageInfo(1).", rc);
        return rc;
    }
    m_imageInfo = info;
    // Zeroed because ReadStrips builds both from the strips: the length is a sum and the width the
    // last nonzero column count.
    m_imageInfo.ImageWidth = 0;
    m_imageInfo.ImageLength = 0;

    TW_SETUPMEMXFER setup;
    std::memset(&setup, 0, sizeof setup);
    rc = own.DS_Entry(origin, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    if (rc != TWRC_SUCCESS) {
        LogError("DS_Entry() error %d in CScanAtGETIMAGEINFO::OnGetImageInfo(2).", rc);
        return rc;
    }
    m_setupMem = setup;

    try {
        ReadStrips(origin, own);
    } catch (...) {
        // No room to keep a strip: the strips read so far go, and the page
        // fails until its end of transfer; the application is told why.
        DropStrips();
        m_pageLost = true;
        LogError("no memory");
        // Nothing further up in the transfer object catches this, so the exception leaves through
        // ScanOnGetImageInfo.
        throw;
    }
    m_pageRead = true;
    return TWRC_SUCCESS;
}

// On a normal return the list ends with a strip whose code is not TWRC_SUCCESS, which is how the
// application learns that the page is over.
void CScanAtGETIMAGEINFO::ReadStrips(TW_IDENTITY* origin, IDS_EntryCallback& own) {
    for (;;) {
        Strip strip;
        std::memset(&strip, 0, sizeof strip);
        // No buffer to read into, or a page that does not end: the page ends
        // here with a failing strip, which the application receives in turn.
        HGLOBAL block = nullptr;
        // One place is kept for the failing strip: with 4094 strips held, 4095 < 4096 still allows
        // a block; with 4095 held it does not, and the failing strip becomes the 4096th.
        if (m_setupMem.Preferred != 0 && m_listMemRet.size() + 1 < kMaxPreReadStrips) {
            block = GlobalAlloc(GHND, m_setupMem.Preferred);
        }
        if (!block) {
            strip.rc = TWRC_FAILURE;
            m_listMemRet.push_back(strip);
            return;
        }
        strip.xfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
        strip.xfer.Memory.Length = m_setupMem.Preferred;
        strip.xfer.Memory.TheMem = FromHandle(block);
        strip.rc = own.DS_Entry(origin, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip.xfer);
        // The block stays ours whatever the wrapped data source wrote into the record.
        strip.xfer.Memory.TheMem = FromHandle(block);
        // Every strip's rows count, also the failing one's that ends the
        // page: the application receives that strip with its rows in turn.
        // A strip that says nothing of its columns leaves the width.
        if (strip.xfer.Columns != 0) m_imageInfo.ImageWidth = static_cast<TW_INT32>(strip.xfer.Columns);
        // Strips of 128, 128 and 44 rows give a length of 300.
        m_imageInfo.ImageLength += static_cast<TW_INT32>(strip.xfer.Rows);
        try {
            m_listMemRet.push_back(strip);
        } catch (...) {
            // The block is not in the list yet, so DropStrips could not free it.
            GlobalFree(block);
            throw;
        }
        // TWRC_XFERDONE, the code of a good last strip, ends the loop just as an error does.
        if (strip.rc != TWRC_SUCCESS) return;
    }
}

TW_UINT16 CScanAtGETIMAGEINFO::OnGetImageInfo(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                              void* data, IDS_EntryCallback* wrapped, BYTE* passThrough) {
    if (m_mode == kForward) return wrapped->DS_Entry(origin, group, dat, msg, data);
    // A second pre-read would go on where the failed one stopped and give a shortened page.
    if (m_pageLost) {
        LogError("CScanAtGETIMAGEINFO::OnGetImageInfo(), the page was lost");
        return TWRC_FAILURE;
    }
    if (m_listMemRet.empty() && !m_pageRead) {
        const TW_UINT16 rc = PreRead(origin, wrapped, passThrough);
        if (rc != TWRC_SUCCESS) return rc;
    }
    std::memcpy(data, &m_imageInfo, sizeof m_imageInfo);
    return TWRC_SUCCESS;
}

// Serves the strips in the order they were read, one per request, and returns the code that came
// with each. Once a strip has left the list its block is freed here, whether or not data was
// copied.
TW_UINT16 CScanAtGETIMAGEINFO::OnImageMemXferGet(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat,
                                                 TW_UINT16 msg, void* data, IDS_EntryCallback* wrapped,
                                                 BYTE*) {
    if (m_mode == kForward) return wrapped->DS_Entry(origin, group, dat, msg, data);
    if (m_listMemRet.empty()) {
        LogError("CScanAtGETIMAGEINFO::OnImageMemXferGet(), m_listMemRet.size() == 0");
        return TWRC_FAILURE;
    }
    auto* app = static_cast<TW_IMAGEMEMXFER*>(data);
    // Nothing to copy into: the strip stays for a request that brings memory.
    if (app->Memory.TheMem == 0) return TWRC_FAILURE;

    const Strip strip = m_listMemRet.front();
    m_listMemRet.pop_front();
    app->Compression = strip.xfer.Compression;
    app->BytesPerRow = strip.xfer.BytesPerRow;
    app->Columns = strip.xfer.Columns;
    app->Rows = strip.xfer.Rows;
    app->XOffset = strip.xfer.XOffset;
    app->YOffset = strip.xfer.YOffset;
    app->BytesWritten = strip.xfer.BytesWritten;

    const HGLOBAL block = AsHandle(strip.xfer.Memory.TheMem);
    if (block) {
        // BytesWritten comes from the wrapped data source: never past the block it had.
        size_t count = std::min<size_t>(app->Memory.Length, strip.xfer.BytesWritten);
        // The smallest of three sizes is copied: room for 65536 bytes, 60000 written and a block
        // of 65536 give 60000.
        count = std::min<size_t>(count, GlobalSize(block));
        const void* source = GlobalLock(block);
        if (source && count > 0) {
            // With TWMF_POINTER TheMem is an address to write to; with TWMF_HANDLE it has to be
            // locked to get one, and the target's own size bounds the copy too.
            if (app->Memory.Flags & TWMF_POINTER) {
                std::memcpy(TwPtr(app->Memory.TheMem), source, count);
            } else if (app->Memory.Flags & TWMF_HANDLE) {
                const HGLOBAL target = AsHandle(app->Memory.TheMem);
                count = std::min<size_t>(count, GlobalSize(target));
                if (void* dest = GlobalLock(target)) {
                    std::memcpy(dest, source, count);
                    GlobalUnlock(target);
                }
            }
        }
        if (source) GlobalUnlock(block);
        GlobalFree(block);
    }
    return strip.rc;
}

// Repeats the sizes that the pre-read used, so in pre-read mode this request does not reach the
// wrapped source.
TW_UINT16 CScanAtGETIMAGEINFO::OnSetupMemXferGet(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat,
                                                 TW_UINT16 msg, void* data, IDS_EntryCallback* wrapped,
                                                 BYTE*) {
    if (m_mode == kForward) return wrapped->DS_Entry(origin, group, dat, msg, data);
    std::memcpy(data, &m_setupMem, sizeof m_setupMem);
    return TWRC_SUCCESS;
}

// In pre-read mode the kept page is cleared first, then the raised flag makes Dispatch end the
// transfer in the wrapped source and return its code.
TW_UINT16 CScanAtGETIMAGEINFO::OnEndXfer(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                         void* data, IDS_EntryCallback* wrapped, BYTE* passThrough) {
    if (m_mode == kForward) return wrapped->DS_Entry(origin, group, dat, msg, data);
    // Strips the application left would otherwise be served as the next page's.
    DropStrips();
    m_pageRead = false;
    m_pageLost = false;
    *passThrough = 1;
    return TWRC_SUCCESS;
}

// These operations keep nothing. In either mode the wrapped source gets the call once: directly in
// forward mode, through Dispatch and the raised flag in pre-read mode.
#define ORV_SCAN_PASSED_ON(name)                                                                            \
    TW_UINT16 CScanAtGETIMAGEINFO::name(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, \
                                        void* data, IDS_EntryCallback* wrapped, BYTE* passThrough) {    \
        if (m_mode == kForward) return wrapped->DS_Entry(origin, group, dat, msg, data);                    \
        *passThrough = 1;                                                                                   \
        return TWRC_SUCCESS;                                                                                \
    }
ORV_SCAN_PASSED_ON(OnCustomGet)
ORV_SCAN_PASSED_ON(OnEnableDS)
ORV_SCAN_PASSED_ON(OnProcessEvent)
ORV_SCAN_PASSED_ON(OnDisableDS)
#undef ORV_SCAN_PASSED_ON

void DestroyTransferObject() {
    delete g_scan;
    g_scan = nullptr;
}

/* DG_IMAGE / DAT_IMAGEINFO / MSG_GET */
TW_UINT16 ScanOnGetImageInfo(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                             IDS_EntryCallback* wrapped, BYTE* passThrough) {
    // The condition is tested only while there is no object; an existing one keeps its mode until
    // it is destroyed.
    if (!g_scan && !PreReadCondition(origin, wrapped, passThrough)) {
        return wrapped->DS_Entry(origin, group, dat, msg, data);
    }
    LogTrace("Scan start OnGetImageInfo()");
    if (!g_scan) {
        g_scan = new (std::nothrow) CScanAtGETIMAGEINFO(CScanAtGETIMAGEINFO::kPreRead);
        if (!g_scan) {
            LogError("no memory");
            // Without an object the request goes on unread, and the application gets the wrapped
            // source's own figures.
            return wrapped->DS_Entry(origin, group, dat, msg, data);
        }
    }
    *passThrough = 0;
    return g_scan->Dispatch(origin, group, dat, msg, data, wrapped, passThrough);
}

/* DG_CONTROL / DAT_SETUPMEMXFER / MSG_GET */
TW_UINT16 ScanOnSetupMemXferGet(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                                IDS_EntryCallback* wrapped, BYTE* passThrough) {
    // Without an object the flag stays as the caller left it and data is not touched.
    if (!g_scan) return TWRC_SUCCESS;
    *passThrough = 0;
    return g_scan->Dispatch(origin, group, dat, msg, data, wrapped, passThrough);
}

/* DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET */
TW_UINT16 ScanOnImageMemXferGet(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                                IDS_EntryCallback* wrapped, BYTE* passThrough) {
    if (!g_scan) {
        if (!PreReadCondition(origin, wrapped, passThrough)) return wrapped->DS_Entry(origin, group, dat, msg, data);
        // Strips were asked for before the image information, so this object forwards until it is
        // destroyed, later image information requests included.
        g_scan = new (std::nothrow) CScanAtGETIMAGEINFO(CScanAtGETIMAGEINFO::kForward);
        // A forward object only passes the strip on, so without one the strip
        // still goes on: answering success with nothing passed on would hand
        // the application an unfilled strip as a good one.
        if (!g_scan) return wrapped->DS_Entry(origin, group, dat, msg, data);
    }
    LogTrace("OnGetImageInfo_Scan()");
    *passThrough = 0;
    return g_scan->Dispatch(origin, group, dat, msg, data, wrapped, passThrough);
}

/* DG_CONTROL / DAT_PENDINGXFERS / MSG_ENDXFER */
TW_UINT16 ScanOnEndXfer(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                        IDS_EntryCallback* wrapped, BYTE* passThrough) {
    if (!g_scan) return wrapped->DS_Entry(origin, group, dat, msg, data);
    *passThrough = 0;
    return g_scan->Dispatch(origin, group, dat, msg, data, wrapped, passThrough);
}

/* DG_CONTROL / DAT_USERINTERFACE / MSG_ENABLEDS */
TW_UINT16 ScanOnEnableDS(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, IDS_EntryCallback*, BYTE*) {
    // An object left from an earlier scan would bring its mode and strips into the new one.
    DestroyTransferObject();
    return TWRC_SUCCESS;
}

/* DG_CONTROL / DAT_USERINTERFACE / MSG_DISABLEDS */
TW_UINT16 ScanOnDisableDS(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                          IDS_EntryCallback* wrapped, BYTE* passThrough) {
    if (!g_scan) return TWRC_SUCCESS;
    *passThrough = 0;
    // The object has to live until Dispatch returns, so its deletion comes after and the code is
    // kept in between.
    const TW_UINT16 rc = g_scan->Dispatch(origin, group, dat, msg, data, wrapped, passThrough);
    DestroyTransferObject();
    return rc;
}

}  // namespace orv::ds
