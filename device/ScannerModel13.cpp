// Models 13, 14 and 20: the ability records (their scan parameters are in ScannerModel7Scan.cpp).
#include "ScannerModel13.h"

#include <cstring>

namespace kestrel {

CScannerModel13::~CScannerModel13() = default;
CScannerModel14::~CScannerModel14() = default;
CScannerModel20::~CScannerModel20() = default;

BOOL CScannerModel13::GetScannerAbilityEx(orv::LldScannerAbility* record) {
    const BOOL result = FamilyAbility(record);
    static const uint8_t kModelBytes[6] = {8, 1, 1, 8, 8, 2};  // ability bytes 108 to 113
    std::memcpy(&record->PixelStepLineart, kModelBytes, sizeof(kModelBytes));
    m_ability = *record;
    return result;
}

BOOL CScannerModel20::GetScannerAbilityEx(orv::LldScannerAbility* record) { return FamilyAbility(record); }

}  // namespace kestrel
