// Model 13 of the second family: its own resolution table (a 200 dpi
// feeder) and its own ability bytes; models 14 and 20 build on it.
#pragma once

#include "ScannerModel7.h"

namespace kestrel {

class CScannerModel13 : public CScannerModel7 {
public:
    using CScannerModel7::CScannerModel7;
    ~CScannerModel13() override;

    BOOL GetScannerAbilityEx(orv::LldScannerAbility* record) override;
    // ScannerModel7Scan.cpp.
    BOOL SetScanParameter(orv::LldScanParameter* record) override;

protected:
    const char* AbilitySuffix() const override { return "-23"; }
};

}  // namespace kestrel
