// A single-stream pipeline controller: per page it sets the device up, builds
// the scan and image-processing stages over queues A and B, starts a SCAN and
// an IMAGE PROCESS worker thread and hands the driver stage to the caller as
// the page's iterator. Page mode and block mode differ in the middle stage.
#pragma once

#include <unknwn.h>

#include <memory>

#include "ComRef.h"
#include "FlatbedScanCtrl.h"
#include "FlatbedScanSettings.h"
#include "MsgOrvQueue.h"
#include "OrvProcess.h"
#include "PageHolding.h"
#include "mfc/WinThread.h"
#include "orv/OrvAlmanac.h"

namespace glassbed {

class CFlatbedScanner;

// The device request of the current batch from the scan information's merged side.
FlatbedScanSettings MakeFlatbedScanSettings(orv::IOrvAlmanac* scanInformation);

// Whether the driver adapter reports simulation (no adapter or interface: no).
bool DriverSimulates(IUnknown* driver);

class CScanCtrlBase : public IFlatbedScanCtrl {
public:
    // The scan information gets a reference of the controller's own.
    CScanCtrlBase(CFlatbedScanner* flatbed, IUnknown* driver, orv::IOrvAlmanac* scanInformation);
    // Stops the worker threads, then deletes the stages.
    ~CScanCtrlBase() override;

    int batchscan_start() override;
    int scan_start(CImgIterator** out) override;
    int scan_end() override;
    int batchscan_end() override;

    virtual int create_ip_process() = 0;
    virtual int create_scan_process();
    virtual int create_driver_process(CImgIterator** out);

    // Ends the previous page's threads in every state of the pipeline.
    void stop_thread();
    void stop_page() override;

    // The controller's name in the log lines of its own steps.
    virtual const char* controller_name() const = 0;

protected:
    int scan(CImgIterator** out);
    int prepare();
    int start_threads();
    // Deletes what arrives in queue B until both threads have ended.
    void clear_queue();

    static UINT __cdecl scan_thread(LPVOID controller);
    static UINT __cdecl ip_thread(LPVOID controller);

    CFlatbedScanner* m_pflatbed;
    IUnknown* m_pDriver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    mfc::CWinThread* m_scan_thread = nullptr;
    mfc::CWinThread* m_ip_thread = nullptr;
    std::unique_ptr<COrvProcess> m_pscan_process;
    std::unique_ptr<COrvProcess> m_pip_process;
    CMsgOrvQueue m_queueA;
    CMsgOrvQueue m_queueB;
    // How the current page is held, decided at its scan_start.
    PageHolding m_holding = PageHolding::InProcess;
    // Set when a thread must end without running its stage (its partner could not be made).
    volatile LONG m_abandon = 0;
};

class CPageScanCtrl final : public CScanCtrlBase {
public:
    using CScanCtrlBase::CScanCtrlBase;
    ~CPageScanCtrl() override = default;
    int create_ip_process() override;
    const char* controller_name() const override { return "CPageScanCtrl"; }
};

class CBlockScanCtrl final : public CScanCtrlBase {
public:
    using CScanCtrlBase::CScanCtrlBase;
    ~CBlockScanCtrl() override = default;
    int create_ip_process() override;
    const char* controller_name() const override { return "CBlockScanCtrl"; }
};

}  // namespace glassbed
