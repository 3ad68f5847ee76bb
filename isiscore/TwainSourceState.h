// The TWAIN state of this system's data source loaded in the process, as the
// data source tracks it: 0 before any call, then 2 to 5. States 1 to 4 mean
// that the application has not yet enabled the source.
#pragma once

namespace orv::core {

// GetCurrentState of "PLT470.ds", else of "XB360.org"; 0 when neither is
// loaded with that export.
int GetTwainSourceState();

}  // namespace orv::core
