// Model 14 of the second family: model 13 as it is.
#pragma once

#include "ScannerModel13.h"

namespace kestrel {

class CScannerModel14 : public CScannerModel13 {
public:
    using CScannerModel13::CScannerModel13;
    ~CScannerModel14() override;
};

}  // namespace kestrel
