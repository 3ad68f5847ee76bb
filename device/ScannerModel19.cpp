// Model 19: the root's operations under its own ability suffix.
#include "ScannerModel19.h"

namespace kestrel {

CScannerModel19::~CScannerModel19() = default;

}  // namespace kestrel
