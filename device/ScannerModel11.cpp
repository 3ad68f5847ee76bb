// Models 11 and 19: the root's operations under their own ability suffix.
#include "ScannerModel11.h"

namespace kestrel {

CScannerModel11::~CScannerModel11() = default;
CScannerModel19::~CScannerModel19() = default;

}  // namespace kestrel
