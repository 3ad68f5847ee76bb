// Model 20 of the second family: model 13's resolution table with the
// root's ability record and its own suffix.
#pragma once

#include "ScannerModel13.h"

namespace kestrel {

class CScannerModel20 : public CScannerModel13 {
public:
    using CScannerModel13::CScannerModel13;
    ~CScannerModel20() override;

    // The root's ability record, without model 13's bytes.
    BOOL GetScannerAbilityEx(orv::LldScannerAbility* record) override;

protected:
    const char* AbilitySuffix() const override { return "-24"; }
};

}  // namespace kestrel
