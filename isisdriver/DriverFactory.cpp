// The kit's factory for PIX_DRV_NDRIVER. Linked as an object of its own into
// every program built on the kit's library, which calls it.
#include <new>

#include "SDKDriver.h"
#include "orv/IsisErrors.h"

orv::kit::SDKDriverBaseC* NewSDKDriver() {
    auto* driver = new (std::nothrow) orv::pxn::SDK_DRIVERC();
    if (!driver) throw static_cast<int>(orv::isis::kOutOfMemory);
    return driver;
}
