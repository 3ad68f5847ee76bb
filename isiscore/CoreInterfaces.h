// Interfaces the core hands out only itself (no identifiers): the settings
// dialogs' entry into the message table and the owner interface that the tag
// objects, the device-change monitor and the dialog handlers use.
#pragma once

#include <string>

#include "orv/IsisCore.h"

namespace orv::core {

class CSDKDriverC;
class CTagCtrl;

struct IOrvSDKDriverCForUI : IUnknown {
    ORV_METHOD(int) DrvSendFromUI(WORD msg, LONG p1, LONG p2) = 0;  // slot 3
};

struct IISIS : IUnknown {
    ORV_METHOD(CSDKDriverC*) GetDriver() = 0;                    // 3
    ORV_METHOD(IOrvHopper*) GetFeeder() = 0;                     // 4
    ORV_METHOD(IOrvGlassbed*) GetFlatbed() = 0;                  // 5: the flatbed wrapper
    virtual std::string ORV_STDCALL TranslateText(const char* text) = 0;  // 6
    ORV_METHOD(CTagCtrl*) GetTag(WORD tag) = 0;                  // 7
    ORV_METHOD(BOOL) IsFlatbedConnected() = 0;                   // 8
    ORV_METHOD(int) Reconnect() = 0;                             // 9
    ORV_METHOD(void) DeviceArrival() = 0;                        // 10
    ORV_METHOD(void) DeviceRemove() = 0;                         // 11
    ORV_METHOD(int) SetDocumentPlace(int place) = 0;             // 12
};

}  // namespace orv::core
