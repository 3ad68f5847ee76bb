#include "ModelSwitch.h"

#include <new>

#include "DriverState.h"
#include "ErrorNumbers.h"
#include "FlatbedModel.h"
#include "InfoLog.h"
#include "orv/DeviceIdentity.h"

namespace kestrel {

namespace {

constexpr const char* kModelName = "PLT470";
// Model 22: the same unit sold under a second USB identity.
constexpr uint16_t kSecondVendorId = 0x0A82;
constexpr uint16_t kSecondProductId = 0x4713;

CGenericScanner* CreateModel(int index) {
    switch (index) {
        case 16: return new CFlatbedModel(kModelName, ORV_PLT470_VENDOR_ID, ORV_PLT470_PRODUCT_ID, kModelIfUsb);
        case 22: return new CFlatbedModel(kModelName, kSecondVendorId, kSecondProductId, kModelIfUsb);
        default: return nullptr;  // other device models are not part of this driver
    }
}

}  // namespace

int32_t CreateScannerObject(int modelIndex, CGenericScanner*& scanner) {
    scanner = nullptr;
    try {
        if (modelIndex >= kModelIndexFirst && modelIndex <= kModelIndexLast) scanner = CreateModel(modelIndex);
    } catch (const DriverError& error) {
        return error.number;
    } catch (const std::bad_alloc&) {
        return kErrAllocation;
    }
    if (scanner) return 0;
    // No object is no driver: the caller must not be told it has one.
    orv::LogError("model %d is not carried by this driver", modelIndex);
    return kErrNoDevice;
}

}  // namespace kestrel
