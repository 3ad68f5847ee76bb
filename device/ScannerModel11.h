// Model 11 of the second family: the root's operations under its own
// ability suffix.
#pragma once

#include "ScannerModel7.h"

namespace kestrel {

class CScannerModel11 : public CScannerModel7 {
public:
    using CScannerModel7::CScannerModel7;
    ~CScannerModel11() override;

protected:
    const char* AbilitySuffix() const override { return "-12"; }
};

}  // namespace kestrel
