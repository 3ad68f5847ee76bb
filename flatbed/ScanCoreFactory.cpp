/*
 * Makes scan cores through a replaceable function pointer, g_factory, which starts as the built-in
 * maker and is shared by the whole process without a lock, so it should be swapped only while no
 * core is being made.
 */
#include "ScanCoreFactory.h"

#include <new>

#include "SingleStreamScanCtrl.h"
#include "orv/IsisErrors.h"

namespace glassbed {

namespace {

int BuiltInScanCore(const ScanCoreRequest& request, IFlatbedScanCtrl** out) {
    *out = nullptr;
    if (request.kind == ScanCoreKind::SingleStream)
        *out = new (std::nothrow) CSingleStreamScanCtrl(request.flatbed, request.driver, request.scanInformation);
    else
        *out = new (std::nothrow) CMultiStreamScanCtrl(request.flatbed, request.driver, request.scanInformation);
    return *out ? 0 : orv::isis::kOutOfMemory;
}

ScanCoreFactory g_factory = BuiltInScanCore;

}  // namespace

int CreateScanCore(const ScanCoreRequest& request, IFlatbedScanCtrl** out) { return g_factory(request, out); }

ScanCoreFactory SetScanCoreFactory(ScanCoreFactory factory) {
    const ScanCoreFactory previous = g_factory;
    // Null becomes the built-in maker, so CreateScanCore can call g_factory without a test.
    g_factory = factory ? factory : BuiltInScanCore;
    return previous;
}

}  // namespace glassbed
