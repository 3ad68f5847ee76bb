// The handlers that the message table names.
#pragma once

#include "MessageTable.h"

namespace orv::core {

#define ORV_MESSAGE_HANDLER(name) \
    int name(CISIS* core, WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next, BYTE* passOn)

// Handled here.
ORV_MESSAGE_HANDLER(OnDrvAbout);              // 0x121: the kit's About box
ORV_MESSAGE_HANDLER(OnDrvConfigure);          // 0x122: the kit's configure dialog
ORV_MESSAGE_HANDLER(OnSwallowChoice);         // 0x424-0x426: answered 0, reach nobody
ORV_MESSAGE_HANDLER(OnFeederDeviceMessage);   // 0x607, 0x609, 0x60C: the feeder's answer
ORV_MESSAGE_HANDLER(OnDrvSetDialog);          // 0x120: the settings dialog (DialogHandlers.cpp)
ORV_MESSAGE_HANDLER(OnDrvSetMoreFeeder);      // 0x123 with 0x80000000: the feeder's settings dialog
ORV_MESSAGE_HANDLER(OnDrvSetMoreDialog);      // 0x123 otherwise: the More dialog
ORV_MESSAGE_HANDLER(OnDrvAreaDialog);         // 0x124: the area dialog

ORV_MESSAGE_HANDLER(OnDrvSetMore);            // 0x123: by the second argument
ORV_MESSAGE_HANDLER(OnDrvExtendedDialog);     // 0x125: the modeless settings dialog
// The string handler (StringHandlers.cpp).
ORV_MESSAGE_HANDLER(OnDrvGetString);          // 0x220
// Save, flush and restore of values and files (ProfileHandlers.cpp).
ORV_MESSAGE_HANDLER(OnSaveFlushRestore);      // 0x343-0x345
ORV_MESSAGE_HANDLER(AdminCanSave);            // 0x346
ORV_MESSAGE_HANDLER(OnRestoreFile);           // 0x347
ORV_MESSAGE_HANDLER(OnSaveFileEx);            // 0x348
ORV_MESSAGE_HANDLER(OnRestoreFileEx);         // 0x349
// The tag and choice handlers of the tag objects (HandleMessage_Tag.cpp).
ORV_MESSAGE_HANDLER(OnTagMessage);            // 0x310-0x342 tag messages
ORV_MESSAGE_HANDLER(OnChoiceMessage);         // 0x410-0x415

}  // namespace orv::core
