// Model 19 of the second family: the root's operations under its own
// ability suffix.
#pragma once

#include "ScannerModel7.h"

namespace kestrel {

class CScannerModel19 : public CScannerModel7 {
public:
    using CScannerModel7::CScannerModel7;
    ~CScannerModel19() override;

protected:
    const char* AbilitySuffix() const override { return "-20"; }
};

}  // namespace kestrel
