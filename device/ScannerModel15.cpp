// Model 15: its scan operations are in ScannerModel7Scan.cpp.
#include "ScannerModel15.h"

namespace kestrel {

CScannerModel15::~CScannerModel15() = default;

}  // namespace kestrel
