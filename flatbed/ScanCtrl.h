// One batch of flatbed pages: the scan information, the page counter, the
// batch's scan core and the open page's iterator, and the feeder side's
// TAG_WINDOW kept across the batch.
#pragma once

#include <unknwn.h>

#include <cstdint>
#include <memory>

#include "AlmanacDll.h"
#include "FlatbedScanCtrl.h"
#include "ImgIterator.h"
#include "PageCtrl.h"
#include "RetouchDll.h"
#include "orv/IsisCore.h"
#include "orv/OrvAlmanac.h"

namespace glassbed {

class CFlatbedScanner;

class CScanCtrl {
public:
    // Neither the device object nor the driver adapter is owned.
    CScanCtrl(CFlatbedScanner* flatbed, IUnknown* driver);
    ~CScanCtrl();
    CScanCtrl(const CScanCtrl&) = delete;
    CScanCtrl& operator=(const CScanCtrl&) = delete;

    // Loads Retouch.dll and Almanac.dll from Glassbed's folder.
    int Init();
    // Deletes the open page's iterator and the scan core.
    void Uninit();

    int ScanCancel(int n);
    int ScanBatchStart(int n);
    int ScanForwardTags(int n);
    int ScanPageStart(int n);
    // One chunk of the open page into the stream; -4522 after the last one.
    int ScanReadData(orv::IOrvDataStream* stream);
    // The page end: backward tags and the core's page end; never fails.
    int scan_end();
    int ScanBatchFinish(int n);

    bool has_page() const { return m_iiter != nullptr; }
    int32_t saved_window() const { return m_saved_window; }

private:
    int batchscan_start();
    int init_scan_information();
    int create_core();
    void delete_core();
    int batchscan_end();

    std::unique_ptr<CImgIterator> m_iiter;
    CFlatbedScanner* m_pflatbed;
    IUnknown* m_pDriver;
    orv::IOrvAlmanac* m_psinfo = nullptr;
    std::unique_ptr<IFlatbedScanCtrl> m_core;
    CPageCtrl m_PageCtrl;
    std::unique_ptr<CAlmanacDll> m_infodll;
    std::unique_ptr<COrvRetouchDll> m_ipdll;
    int32_t m_saved_window = 0;
    // Set only when this batch's start read TAG_WINDOW: a failed read writes nothing back.
    bool m_window_read = false;
    // The open page has been handed out to its end (its last ScanReadData answered the end).
    bool m_page_read_through = false;
};

}  // namespace glassbed
