// The simulated host scanner driver (KS3482V.pxn and its two copies): an ISIS
// driver module on the kit with a sheet feeder, front and back windows, and
// the faults a feeder shows (empty hopper, paper jam, double feed), so that
// the feeder control can be driven end to end without the host scanner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HostSettings.h"
#include "SDKDriverBaseC.h"
#include "ScanWindow.h"

namespace hostdriver {

// The tag-2176 call-back: answers non-zero when the scan is to be cancelled.
using CancelQueryFn = int (*)();
constexpr uint16_t kCancelCallbackTag = 2176;

// While manual feed waits for a sheet it asks the call-back this often, and
// gives up after the limit (no page).
constexpr DWORD kManualFeedPollMs = 100;
constexpr DWORD kManualFeedWaitLimitMs = 10 * 60 * 1000;

// Lines rendered per piece of page data, at most this many bytes.
constexpr uint32_t kPieceBytes = 32768;

// The largest page the feeder takes, inches: 8.5 x 14.
constexpr int32_t kLargestAcrossHalves = 17;
constexpr int32_t kLargestAlong = 14;

// The dialog PIX_DRV_SET_MORE with kHostDialogFlag shows (hostdrv.rc).
constexpr uint32_t kHostDialogFlag = 0x80000000u;
constexpr const char* kHostDialogTemplate = "HOSTPROPDIALOG";
constexpr int kHostDialogScanButton = 1;  // IDOK: its text is "Scan"

// Adds a line of the driver's own to the message log (HostModule.cpp).
void NoteLine(const std::string& line);

class CHostDriver : public orv::kit::SDKDriverBaseC {
public:
    CHostDriver();
    ~CHostDriver() override;

    int HandleMessage(uint32_t hDriver, uint16_t msg, int32_t p1, int32_t p2) override;
    void StartDriver() override;
    const orv::kit::SDKCapabilityC* GetCapabilities() override;
    bool LargestAreaInch(bool across, orv::kit::Rational* inches) override;
    bool GetDriverString(int32_t id, char* buffer, size_t size) override;

    void ScanBatchStart(DWORD flags) override;
    BOOL ScanPageLoaded(DWORD flags) override;
    void ScanPageStart(DWORD flags) override;
    void ScanForwardTags(DWORD flags) override;
    void ScanReadData(orv::kit::SDKMsgC** msg, DWORD flags) override;
    void ScanBatchFinish(DWORD flags) override;

    HostSettingsKey Settings() { return HostSettingsKey(ModuleBaseName()); }
    // Element 0 of a tag the host has.
    int32_t Long(uint16_t tag);

private:
    // A window's settings: as the unit's renderer takes them, and the image
    // tags a page of it reports.
    struct PageWindow {
        plt470sim::ScanWindow render;
        int32_t width = 0, length = 0, bits = 1, samples = 1;
        orv::kit::Rational xres{300, 1}, yres{300, 1};
    };
    PageWindow WindowOf(int32_t window);
    bool WaitForHandFedSheet();
    void TakeSettingsTags();

    std::vector<std::unique_ptr<orv::kit::SDKTagBaseC>> m_tags;
    // Per batch.
    HostSettings m_settings;
    PageWindow m_front, m_back;
    bool m_duplex = false;
    int m_sheet = 0;            // number of the sheet under the camera, from 1
    bool m_backPending = false;  // the back of m_sheet comes next
    bool m_rear = false;         // the page being scanned is a back
    bool m_jamThisPage = false;
    uint32_t m_line = 0;
};

}  // namespace hostdriver
