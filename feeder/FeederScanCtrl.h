// CFeederScanCtrl: the mini driver's loading and linking behind the host
// driver, and the host's stack, page, zone and data calls.
#pragma once

#include <cstdint>

#include "FeederDriver.h"

namespace orv::feeder {

class CFeederScanCtrl {
public:
    explicit CFeederScanCtrl(CFeederDriver* feeder) : m_feeder(feeder) {}
    virtual ~CFeederScanCtrl() = default;
    CFeederScanCtrl(const CFeederScanCtrl&) = delete;
    CFeederScanCtrl& operator=(const CFeederScanCtrl&) = delete;

    int InitMinDvr();
    void UninitMinDvr();
    int Link();
    void Unlink();

    int StartStack();
    int StartPage();
    int StartZone();
    int Forward();
    int StartData();
    int ReadData(void* buffer, uint16_t length, uint16_t wait);
    int EndZone();
    int EndPage();
    int EndStack();

private:
    CFeederDriver* m_feeder;
    isis::PixDrvHandle m_stack{};
    isis::PixDrvHandle m_page{};
    isis::PixDrvHandle m_zone{};
    isis::PixDrvHandle m_mini{};
    bool m_linked = false;
};

}  // namespace orv::feeder
