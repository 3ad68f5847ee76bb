// The scan core of a batch with one scan window, and the one for two or more:
// the first window is scanned through a single-stream core, every further
// window is made from the first page's stored original image by image
// processing alone.
#pragma once

#include <unknwn.h>

#include <memory>

#include "ComRef.h"
#include "FlatbedScanCtrl.h"
#include "RetouchDll.h"
#include "ScanCtrlBase.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"
#include "orv/OrvRetouch.h"

namespace glassbed {

class CFlatbedScanner;

class CSingleStreamScanCtrl final : public IFlatbedScanCtrl {
public:
    CSingleStreamScanCtrl(CFlatbedScanner* flatbed, IUnknown* driver, orv::IOrvAlmanac* scanInformation);
    ~CSingleStreamScanCtrl() override;

    int batchscan_start() override;
    int scan_start(CImgIterator** out) override;
    int scan_end() override;
    int batchscan_end() override;
    void stop_page() override;

private:
    int create_core();
    void delete_core();

    CFlatbedScanner* m_pflatbed;
    IUnknown* m_pDriver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    std::unique_ptr<CScanCtrlBase> m_core;
};

class CMultiStreamScanCtrl final : public IFlatbedScanCtrl {
public:
    CMultiStreamScanCtrl(CFlatbedScanner* flatbed, IUnknown* driver, orv::IOrvAlmanac* scanInformation);
    ~CMultiStreamScanCtrl() override;

    int batchscan_start() override;
    int scan_start(CImgIterator** out) override;
    int scan_end() override;
    int batchscan_end() override;
    void stop_page() override;

private:
    int scan_end_first();
    int scan_start_more(CImgIterator** out);
    int scan_start_more_outprocess(CImgIterator** out);
    void change_window();
    int create_image_process();
    int get_src_image(orv::IOrvImage** out);
    int get_src_images(orv::IOrvEnumImage** out);

    CFlatbedScanner* m_pflatbed;
    IUnknown* m_pDriver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    std::unique_ptr<COrvRetouchDll> m_ipdll;
    ComRef<orv::IOrvRetouch> m_ip;
    std::unique_ptr<CSingleStreamScanCtrl> m_scan;
    ComRef<orv::IOrvInformationStore> m_store;
    CImgIterator* m_first_iterator = nullptr;  // the caller's
};

}  // namespace glassbed
