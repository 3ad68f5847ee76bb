// Models 13, 14 and 20 of the second family: their own resolution table
// (a 200 dpi feeder) and, for 13 and 14, their own ability bytes.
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

class CScannerModel14 : public CScannerModel13 {
public:
    using CScannerModel13::CScannerModel13;
    ~CScannerModel14() override;
};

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
