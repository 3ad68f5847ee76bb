// Model 11: the root's operations under its own ability suffix.
#include "ScannerModel11.h"

namespace kestrel {

CScannerModel11::~CScannerModel11() = default;

}  // namespace kestrel
