// Model 20: the root's ability record under its own suffix.
#include "ScannerModel20.h"

namespace kestrel {

CScannerModel20::~CScannerModel20() = default;

BOOL CScannerModel20::GetScannerAbilityEx(orv::LldScannerAbility* record) { return FamilyAbility(record); }

}  // namespace kestrel
