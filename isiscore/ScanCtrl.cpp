#include "ScanCtrl.h"

namespace orv::core {

CScanCtrl::CScanCtrl(IOrvHopper* feeder, IOrvGlassbed* flatbed, IOrvSDKDriverC2* adapter)
    : m_feeder(feeder), m_flatbed(flatbed), m_adapter(adapter) {
    if (m_feeder) m_feeder->AddRef();
    if (m_flatbed) m_flatbed->AddRef();
    if (m_adapter) m_adapter->AddRef();
}

CScanCtrl::~CScanCtrl() {
    if (m_feeder) m_feeder->Release();
    if (m_flatbed) m_flatbed->Release();
    if (m_adapter) m_adapter->Release();
}

}  // namespace orv::core
