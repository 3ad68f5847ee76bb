/*
 * Sends LONG tag messages to the feeder or flatbed side of a driver and reads its cancel and stop
 * flags. Each call queries the driver for the interface it needs and releases it before returning,
 * so no reference is held between calls. A null driver counts as one without the interface: the
 * tag calls answer kBadArgument, the two yes-or-no questions false.
 */
#include "TagAccess.h"

#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/OrvSDKDriver.h"

namespace glassbed {

namespace {

orv::IOrvSDKDriverC2* DriverC2(IUnknown* driver) {
    orv::IOrvSDKDriverC2* c2 = nullptr;
    if (driver == nullptr || FAILED(driver->QueryInterface(orv::IID_IOrvSDKDriverC2, reinterpret_cast<void**>(&c2))))
        return nullptr;
    return c2;
}

int Send(IUnknown* driver, TagSide side, WORD message, LONG p1, LONG p2) {
    orv::IOrvSDKDriverC2* c2 = DriverC2(driver);
    if (c2 == nullptr) return orv::isis::kBadArgument;
    const int result = side == TagSide::Feeder ? c2->DrvSendFeeder(message, p1, p2) : c2->DrvSendFlatbed(message, p1, p2);
    c2->Release();
    return result;
}

}  // namespace

bool OffersDriverC2(IUnknown* driver) {
    orv::IOrvSDKDriverC2* c2 = DriverC2(driver);
    if (c2) c2->Release();
    // The reference is already given back; only the pointer's value is compared, nothing is called
    // through it.
    return c2 != nullptr;
}

bool KitCancelRequested(IUnknown* driver) {
    orv::IOrvSDKDriverC* adapter = nullptr;
    if (driver == nullptr ||
        FAILED(driver->QueryInterface(orv::IID_IOrvSDKDriverC, reinterpret_cast<void**>(&adapter))) || !adapter)
        return false;
    const bool requested = adapter->IsCancelRequested() || adapter->IsStopRequested();
    adapter->Release();
    return requested;
}

int TagGetLong(IUnknown* driver, TagSide side, uint16_t tag, int32_t* value) {
    LONG read = 0;
    const int result = Send(driver, side, orv::isis::PIX_TAG_GET_LONG, tag, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&read)));
    // Written only on 0, so a default the caller put in *value survives a failed read.
    if (result == 0) *value = read;
    return result;
}

int TagSetLong(IUnknown* driver, TagSide side, uint16_t tag, int32_t value) {
    return Send(driver, side, orv::isis::PIX_TAG_SET_LONG, tag, value);
}

}  // namespace glassbed
