// Model 13: the ability record (its scan parameters are in ScannerModel7Scan.cpp).
#include "ScannerModel13.h"

#include <cstring>

namespace kestrel {

CScannerModel13::~CScannerModel13() = default;

BOOL CScannerModel13::GetScannerAbilityEx(orv::LldScannerAbility* record) {
    const BOOL result = FamilyAbility(record);
    static const uint8_t kModelBytes[6] = {8, 1, 1, 8, 8, 2};  // ability bytes 108 to 113
    std::memcpy(&record->PixelStepLineart, kModelBytes, sizeof(kModelBytes));
    m_ability = *record;
    return result;
}

}  // namespace kestrel
