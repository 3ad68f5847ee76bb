// Libraries of other parties whose presence in the process changes what the
// mode list writes. Looked for only, never loaded.
#pragma once

namespace orv::ui {

bool IsHostCoreLoaded();     // KelvoCore.dll
bool IsTwainBridgeLoaded();  // twpix32.dll

}  // namespace orv::ui
