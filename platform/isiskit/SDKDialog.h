// The kit's dialog engine: its dialogs are real windows from the named
// templates of KitDialogs.rc, shown modally, their controls bound to tags,
// the driver module's exported hooks called by name.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orv::kit {

class SDKDriverBaseC;
class SDKTagBaseC;

constexpr const char* kHScrollClass = "SDKHScroll";
constexpr const char* kCertifiedClass = "SDKCertified";

// What a bound control keeps in its GWL_USERDATA.
struct SDKControlC {
    SDKDriverBaseC* driver;
    SDKTagBaseC* tag;  // null: the control shows no tag
};

// The tag a kit control shows, or null (no control object, or none bound).
SDKTagBaseC* GetControlTag(HWND control);

// Registers the kit's window classes ("SDKHScroll", "SDKCertified"); the block
// is kept in the driver's m_pSDKCustControlInit. Null when registering failed.
void* RegisterKitControls(HINSTANCE instance);
void FreeKitControls(void* block);

// Runs one dialog; the driver's RunDialog calls it.
int RunKitDialog(SDKDriverBaseC* driver, const char* templateName, HWND owner, int32_t argument);

}  // namespace orv::kit
