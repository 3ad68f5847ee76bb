/*
 * Keeps four driver handles and turns scan steps into messages sent to them. The stack comes from
 * the host driver, the page from the stack, the zone from the page, and data is read from the
 * zone, so the start calls must run in that order. A zeroed handle means closed: a failed start
 * zeroes its own, and a step whose parent is closed returns kBadArgument without sending anything.
 */
#include "FeederScanCtrl.h"

#include <windows.h>

#include <cstring>

#include "FeederLog.h"
#include "FeederRuntime.h"
#include "orv/IsisErrors.h"

namespace orv::feeder {
using namespace isis;

namespace {
bool Empty(const PixDrvHandle& h) { return !IsLoaded(h); }
void Clear(PixDrvHandle& h) { std::memset(&h, 0, sizeof h); }

// Ending a closed handle sends nothing and returns 0, so callers may repeat it. The handle is
// zeroed even when the driver reports an error, so the end message is not sent twice.
int32_t EndHandle(PixDrvHandle& h, uint16_t msg) {
    int32_t rc = 0;
    if (!Empty(h)) rc = CFeederDriver::Send(h, msg, 0, 0);
    Clear(h);
    return rc;
}
}  // namespace

int CFeederScanCtrl::InitMinDvr() {
    LogTrace("CFeederScanCtrl::InitMinDvr() start");
    // A loaded mini driver is kept, so Init and each batch start can both call this.
    if (Empty(m_mini)) {
        HMODULE self = GetModuleHandleA("Hopper.dll");
        FARPROC entry = self ? GetProcAddress(self, "FeederMiniDrv") : nullptr;
        if (!entry) return kBadArgument;
        int32_t rc = PixDrvLoad(reinterpret_cast<const void*>(entry), &m_mini, kLoadByEntry);
        if (rc != 0) return rc;
        rc = PixDrvInitialize(&m_mini);
        if (rc != 0) {
            // Unloading empties m_mini; otherwise the next call would find it loaded and skip the
            // initialisation that failed.
            UninitMinDvr();
            return rc;
        }
    }
    LogTrace("CFeederScanCtrl::InitMinDvr() end");
    return 0;
}

void CFeederScanCtrl::UninitMinDvr() {
    LogTrace("CFeederScanCtrl::UninitMinDvr() start");
    if (!Empty(m_mini)) PixDrvUnload(&m_mini);
    Clear(m_mini);
    LogTrace("CFeederScanCtrl::UninitMinDvr() end");
}

int CFeederScanCtrl::Link() {
    if (m_linked) return 0;
    // The host driver receives the address of this object's m_mini, which is why ScanFinish
    // unlinks before it unloads.
    const int32_t rc = m_feeder->DrvSend(PIX_DRV_SETNEXT, Ptr(&m_mini), 0);
    if (rc != 0) return rc;
    m_linked = true;
    return 0;
}

void CFeederScanCtrl::Unlink() {
    if (!m_linked) return;
    m_feeder->DrvSend(PIX_DRV_SETNEXT, 0, 0);
    m_linked = false;
}

int CFeederScanCtrl::StartStack() {
    const int32_t rc = m_feeder->DrvSend(PIX_DRV_NSTACK, 0, Ptr(&m_stack));
    if (rc != 0) {
        LogTrace("PixDrvStartStack() error %d", rc);
        Clear(m_stack);
    }
    return rc;
}

int CFeederScanCtrl::StartPage() {
    if (Empty(m_stack)) return kBadArgument;
    const int32_t rc = CFeederDriver::Send(m_stack, PIX_DRV_NPAGE, 0, Ptr(&m_page));
    if (rc != 0) {
        LogTrace("PixDrvStartPage() error %d", rc);
        Clear(m_page);
    }
    return rc;
}

int CFeederScanCtrl::StartZone() {
    if (Empty(m_page)) return kBadArgument;
    const int32_t rc = CFeederDriver::Send(m_page, PIX_DRV_NZONE, 0, Ptr(&m_zone));
    if (rc != 0) {
        LogTrace("PixDrvStartZone() error %d", rc);
        Clear(m_zone);
    }
    return rc;
}

int CFeederScanCtrl::Forward() {
    if (Empty(m_zone)) return kBadArgument;
    return CFeederDriver::Send(m_zone, PIX_DRV_FORWARD, 0, 0);
}

int CFeederScanCtrl::StartData() {
    if (Empty(m_zone)) return kBadArgument;
    return CFeederDriver::Send(m_zone, PIX_DRV_NDATA, 0, 0);
}

int CFeederScanCtrl::ReadData(void* buffer, uint16_t length, uint16_t wait) {
    if (Empty(m_zone)) return kBadArgument;
    return CFeederDriver::Send(m_zone, PIX_DRV_DATA, MakeDataArg(length, wait), Ptr(buffer));
}

int CFeederScanCtrl::EndZone() { return EndHandle(m_zone, PIX_DRV_EZONE); }
int CFeederScanCtrl::EndPage() { return EndHandle(m_page, PIX_DRV_EPAGE); }
int CFeederScanCtrl::EndStack() { return EndHandle(m_stack, PIX_DRV_ESTACK); }

}  // namespace orv::feeder
