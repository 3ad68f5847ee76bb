/*
 * Loads an ISIS driver by name, keeps its handle and passes host calls to the handle's entry
 * function. Init() loads and then initialises; the tag helpers all go through DrvSend() to Send().
 * Unloading happens in UnInit(), not in the defaulted destructor.
 */
#include "FeederDriver.h"

#include <cstring>

#include "FeederLog.h"
#include "FeederResult.h"
#include "FeederRuntime.h"
#include "orv/IsisErrors.h"

namespace orv::feeder {

int CFeederDriver::Init(const char* name) {
    LogTrace("CFeederDriver::Init(%s) start", name ? name : "(null)");
    if (!name) return isis::kBadArgument;
    // A null name is a caller error, while an empty one is reported as no feeder connected; both
    // return before the ISIS runtime is called.
    if (!*name) return isis::kFeederNotConnected;
    if (!IsSmp272()) AllowAllDriversIfKitRuntimeLoaded();
    int32_t rc = PixDrvLoad(name, &m_hScanner, isis::kLoadByName);
    if (rc != 0) {
        LogTrace("PixDrvLoad(NULL, %s, &m_hScanner, 0) error %d", name, rc);
        return HResultToPixError(rc);
    }
    rc = PixDrvInitialize(&m_hScanner);
    if (rc != 0) {
        LogTrace("PixDrvInitialize(&m_hScanner, NULL, 0) error %d", rc);
        return HResultToPixError(rc);
    }
    LogTrace("CFeederDriver::Init() end");
    return 0;
}

void CFeederDriver::UnInit() {
    if (IsLoaded()) {
        LogTrace("PixDrvUnload(&m_hScanner) start");
        PixDrvUnload(&m_hScanner);
        LogTrace("PixDrvUnload(&m_hScanner) end");
    }
    // With the entry cleared, a later Send() returns kBadArgument instead of jumping into an
    // unloaded driver.
    std::memset(&m_hScanner, 0, sizeof m_hScanner);
}

// The qualifier is needed: inside the class, the member's own name hides the free function.
bool CFeederDriver::IsLoaded() const { return feeder::IsLoaded(m_hScanner); }

int32_t CFeederDriver::Send(const isis::PixDrvHandle& handle, uint16_t msg, int32_t p1, int32_t p2) {
    if (!handle.entry) return isis::kBadArgument;
    return handle.entry(handle.data, msg, p1, p2);
}

int32_t CFeederDriver::DrvSend(uint16_t msg, int32_t p1, int32_t p2) { return Send(m_hScanner, msg, p1, p2); }

int32_t CFeederDriver::GetLong(uint16_t tag, int32_t* value) {
    // The address travels as a 32-bit integer, so this relies on a 32-bit address space.
    return DrvSend(isis::PIX_TAG_GET_LONG, tag, Ptr(value));
}
int32_t CFeederDriver::SetLong(uint16_t tag, int32_t value) { return DrvSend(isis::PIX_TAG_SET_LONG, tag, value); }
int32_t CFeederDriver::GetRational(uint16_t tag, int32_t pair[2]) {
    return DrvSend(isis::PIX_TAG_GET_RATIONAL, tag, Ptr(pair));
}
int32_t CFeederDriver::SetRational(uint16_t tag, const int32_t pair[2]) {
    return DrvSend(isis::PIX_TAG_SET_RATIONAL, tag, Ptr(pair));
}

}  // namespace orv::feeder
