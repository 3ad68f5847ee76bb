#include "MessageHandlers.h"

#include "ISIS.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {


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

ORV_MESSAGE_HANDLER(OnDrvSetMore) {
    if (static_cast<uint32_t>(p2) == isis::kSetMoreHostDialog) return OnDrvSetMoreFeeder(core, msg, p1, p2, next, passOn);
    return OnDrvSetMoreDialog(core, msg, p1, p2, next, passOn);
}


}  // namespace orv::core
