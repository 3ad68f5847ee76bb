// The scan control: holds the feeder, the flatbed wrapper and the driver
// adapter for the routing of the scan sequence between the two devices.
#pragma once

#include "orv/IsisCore.h"

namespace orv::core {

class CScanCtrl {
public:
    CScanCtrl(IOrvHopper* feeder, IOrvGlassbed* flatbed, IOrvSDKDriverC2* adapter);
    ~CScanCtrl();
    CScanCtrl(const CScanCtrl&) = delete;
    CScanCtrl& operator=(const CScanCtrl&) = delete;

private:
    IOrvHopper* m_feeder;
    IOrvGlassbed* m_flatbed;
    IOrvSDKDriverC2* m_adapter;
};

}  // namespace orv::core
