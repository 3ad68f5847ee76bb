// SDK_DRIVERC: the capability table with the core's one-time adjustment, and
// the execute operation that answers INQUIRY with the driver's identity.
#include <algorithm>
#include <cstring>

#include "DriverCapabilities.h"
#include "InfoLog.h"
#include "SDKDriver.h"

namespace orv::pxn {

namespace {
// Set at module load; cleared by the first request that finds a core.
bool g_adjustPending = true;
}  // namespace

const kit::SDKCapabilityC* SDK_DRIVERC::GetCapabilities() {
    if (!g_adjustPending || !m_isis) return DriverCapabilities;
    g_adjustPending = false;
    for (kit::SDKCapabilityC* row = DriverCapabilities; row->id != 0; ++row)
        m_isis->AdjustCapability(row->id, reinterpret_cast<LONG*>(&row->value));
    return DriverCapabilities;
}

void SDK_DRIVERC::Exec(const uint8_t* cdb, DWORD arg, void* data, DWORD length, int direction) {
    LogTrace("SDK_DRIVERC::Exec() start 0x%x", cdb ? cdb[0] : 0);
    if (cdb && cdb[0] == kOpInquiry) {
        if (data) std::memcpy(data, InquiryIdentity, std::min<size_t>(length, kInquiryIdentityBytes));
    } else {
        KitExec(cdb, arg, data, length, direction);
    }
    LogTrace("SDK_DRIVERC::Exec() end");
}

}  // namespace orv::pxn
