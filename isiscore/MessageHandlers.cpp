#include "MessageHandlers.h"

#include "ISIS.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {

// The kit answers the message after the handler: the handler's own work is
// not in this build yet.
int LeaveToKit(WORD msg) {
    LogDetail("message 0x%x left to the kit", msg);
    return 0;
}

}  // namespace

// The kit shows the dialog; its handling runs here, so the dispatcher's call
// afterwards does nothing.
ORV_MESSAGE_HANDLER(OnDrvAbout) {
    next->HandleMessage(msg, p1, p2);
    return 0;
}

ORV_MESSAGE_HANDLER(OnDrvConfigure) {
    next->HandleMessage(msg, p1, p2);
    return 0;
}

ORV_MESSAGE_HANDLER(OnSwallowChoice) {
    *passOn = 0;
    return 0;
}

ORV_MESSAGE_HANDLER(OnFeederDeviceMessage) {
    *passOn = 0;
    IOrvHopper* feeder = core->GetFeeder();
    if (feeder == nullptr) return isis::kBadArgument;
    return feeder->DrvSend(msg, p1, p2);
}

/* PIX_DRV_SET_MORE with 0x80000000: the host scanner's own settings dialog;
   the feeder's answer is the answer and the kit never sees the message. */
ORV_MESSAGE_HANDLER(OnDrvSetMoreFeeder) {
    *passOn = 0;
    IOrvHopper* feeder = core->GetFeeder();
    if (feeder == nullptr) return isis::kBadArgument;
    return feeder->DrvSend(msg, p1, p2);
}

ORV_MESSAGE_HANDLER(OnDrvSetMore) {
    if (static_cast<uint32_t>(p2) == isis::kSetMoreHostDialog) return OnDrvSetMoreFeeder(core, msg, p1, p2, next, passOn);
    return OnDrvSetMoreDialog(core, msg, p1, p2, next, passOn);
}

ORV_MESSAGE_HANDLER(OnDrvGetString) { return LeaveToKit(msg); }
ORV_MESSAGE_HANDLER(OnDrvExtendedDialog) { return LeaveToKit(msg); }
ORV_MESSAGE_HANDLER(OnSaveFlushRestore) { return LeaveToKit(msg); }
ORV_MESSAGE_HANDLER(OnAdminCanSave) { return LeaveToKit(msg); }
ORV_MESSAGE_HANDLER(OnRestoreFile) { return LeaveToKit(msg); }
ORV_MESSAGE_HANDLER(OnSaveFileEx) { return LeaveToKit(msg); }
ORV_MESSAGE_HANDLER(OnRestoreFileEx) { return LeaveToKit(msg); }

}  // namespace orv::core
