// The kit's custom window class for the certified mark that the About box
// shows ("SDKCertified"), registered on request and unregistered with its block.
#pragma once

#include <windows.h>

namespace orv::pxn {

constexpr const char* kCertifiedClass = "SDKCertified";

// A registration block (null when registering failed; nothing stays registered then).
void* RegisterCertifiedClasses(HINSTANCE instance);
// Unregisters the block's classes and frees it; null is ignored.
void FreeCertifiedClasses(void* block);

}  // namespace orv::pxn
