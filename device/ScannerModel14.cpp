/*
 * Defines only the destructor; the rest is inherited from the base class.
 */
#include "ScannerModel14.h"

namespace kestrel {

CScannerModel14::~CScannerModel14() = default;

}  // namespace kestrel
