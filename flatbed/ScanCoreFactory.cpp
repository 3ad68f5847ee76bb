#include "ScanCoreFactory.h"

#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace glassbed {

namespace {

// The single- and multi-stream pipelines are not built into this library yet.
int BuiltInScanCore(const ScanCoreRequest&, IFlatbedScanCtrl** out) {
    *out = nullptr;
    orv::LogError("programing miss!!");
    return orv::isis::kBadArgument;
}

ScanCoreFactory g_factory = BuiltInScanCore;

}  // namespace

int CreateScanCore(const ScanCoreRequest& request, IFlatbedScanCtrl** out) { return g_factory(request, out); }

ScanCoreFactory SetScanCoreFactory(ScanCoreFactory factory) {
    const ScanCoreFactory previous = g_factory;
    g_factory = factory ? factory : BuiltInScanCore;
    return previous;
}

}  // namespace glassbed
