/*
 * Turns a model index into a scanner object in two steps: the model table gives the entry, and the
 * entry's kind picks the class to construct. Failures on the way, whether an unknown index, a
 * driver error from a constructor or a lack of memory, come back as error numbers with the
 * caller's pointer left null.
 */
#include "ModelSwitch.h"

#include <new>

#include "DriverState.h"
#include "ErrorNumbers.h"
#include "FlatbedModel.h"
#include "InfoLog.h"
#include "ScannerModel1.h"
#include "ScannerModel10.h"
#include "ScannerModel11.h"
#include "ScannerModel12.h"
#include "ScannerModel13.h"
#include "ScannerModel14.h"
#include "ScannerModel15.h"
#include "ScannerModel17.h"
#include "ScannerModel18.h"
#include "ScannerModel19.h"
#include "ScannerModel20.h"
#include "ScannerModel4.h"
#include "ScannerModel5.h"
#include "ScannerModel7.h"
#include "ScannerModel9.h"
#include "orv/ModelTable.h"

namespace kestrel {

namespace {

// The classes share one constructor signature, so a new model needs its include and one case here.
// The object comes from plain `new` and belongs to whoever receives the pointer.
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
        case orv::ModelClass::Model7: return new CScannerModel7(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model11: return new CScannerModel11(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model12: return new CScannerModel12(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model13: return new CScannerModel13(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model14: return new CScannerModel14(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model15: return new CScannerModel15(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model19: return new CScannerModel19(m.name, m.vendorId, m.productId, m.interfaceType);
        case orv::ModelClass::Model20: return new CScannerModel20(m.name, m.vendorId, m.productId, m.interfaceType);
    }
    // A kind without a case ends as null, which CreateScannerObject reports as kErrNoDevice.
    return nullptr;
}

}  // namespace

int32_t CreateScannerObject(int modelIndex, CGenericScanner*& scanner) {
    // Cleared first, because a constructor that throws skips the assignment below and the caller
    // must then find null, not its old pointer.
    scanner = nullptr;
    try {
        if (const orv::ModelEntry* entry = orv::FindModel(modelIndex)) scanner = MakeModel(*entry);
    } catch (const DriverError& error) {
        // A constructor may refuse with a DriverError; its number is returned unchanged.
        // Exceptions of types other than the two caught here pass on to the caller.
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
