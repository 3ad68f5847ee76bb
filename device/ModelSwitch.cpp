#include "ModelSwitch.h"

#include <new>

#include "DriverState.h"
#include "ErrorNumbers.h"
#include "FlatbedModel.h"
#include "InfoLog.h"
#include "ScannerModel1.h"
#include "ScannerModel17.h"
#include "ScannerModel18.h"
#include "ScannerModel4.h"
#include "ScannerModel9.h"
#include "orv/ModelTable.h"

namespace kestrel {

namespace {

CGenericScanner* MakeModel(const orv::ModelEntry& m) {
    switch (m.kind) {
        case orv::ModelClass::Model1: return new CScannerModel1(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model4: return new CScannerModel4(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model5: return new CScannerModel5(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model9: return new CScannerModel9(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model10: return new CScannerModel10(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Flatbed: return new CFlatbedModel(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model17: return new CScannerModel17(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model18: return new CScannerModel18(m.name, m.vendorId, m.productId, m.interfaceType);
        default: return nullptr;  // the second family is not carried yet
    }
}

}  // namespace

int32_t CreateScannerObject(int modelIndex, CGenericScanner*& scanner) {
    scanner = nullptr;
    try {
        if (const orv::ModelEntry* entry = orv::FindModel(modelIndex)) scanner = MakeModel(*entry);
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
