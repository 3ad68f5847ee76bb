// The middle stage of a flatbed page's pipeline, on the IMAGE PROCESS thread:
// Retouch's processing block by block (block mode) or over the whole page at
// its end (page mode, in or out of process), with the page's information
// store handed on to the driver stage in page mode. Every call that may run a
// tool (sparrow, pipit, siskin, tumbler) has the application's cancel lent to
// the page's store.
#pragma once

#include <unknwn.h>

#include <memory>
#include <vector>

#include "ComRef.h"
#include "OrvProcess.h"
#include "RetouchDll.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"
#include "orv/OrvRetouch.h"

namespace glassbed {

class CBlockIPProcess : public COrvProcess {
public:
    // The scan information gets a reference of the stage's own, given back at batch end.
    CBlockIPProcess(CMsgOrvQueue* input, CMsgOrvQueue* output, IUnknown* driver, orv::IOrvAlmanac* scanInformation);
    ~CBlockIPProcess() override;

    void OnBatchStart(COrvMsg* message) override;
    void OnImageStart(COrvMsg* message) override;
    void OnImageData(COrvMsg* message) override;
    void OnImageDone(COrvMsg* message) override;
    void OnBatchDone(COrvMsg* message) override;

protected:
    // Loads Retouch.dll and makes this page's processing object; throws the
    // mapped ISIS code on failure (the stage's loop then ends the page below).
    void create_image_process();
    // Ends the page's processing; what it loaded stays loaded.
    void uninit_image_process();
    void delete_image_process();
    // A new information store for the page in m_store (Almanac.dll's); 0, or
    // the mapped code of the failure, logged.
    int make_store();

    IUnknown* m_pDriver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    ComRef<orv::IOrvRetouch> m_pip;
    // The page's information store: in page mode it gathers the side results
    // and goes on to the driver stage; in block mode it carries only the
    // application's cancel, lent to the bands' steps (CancelLoan.h).
    ComRef<orv::IOrvInformationStore> m_store;
    std::unique_ptr<COrvRetouchDll> m_ipdll;
    // The modules before this page: what the page's processing loads on the
    // worker is kept loaded (WorkerLibraries.h) before the worker lets go of it.
    std::vector<HMODULE> m_modules_before;
};

class CPageIPProcess final : public CBlockIPProcess {
public:
    using CBlockIPProcess::CBlockIPProcess;
    ~CPageIPProcess() override;

    void OnImageStart(COrvMsg* message) override;
    void OnImageData(COrvMsg* message) override;
    void OnImageDataOutprocess(COrvMsg* message) override;
    void OnImageDone(COrvMsg* message) override;
    void OnInformationStart(COrvMsg* message) override;
    void OnInformationDone(COrvMsg* message) override;
    void OnPointer(COrvMsg* message) override;

private:
    void OnImageDone_Inprocess();
    void OnImageDone_Outprocess();
    void OnBackImage(COrvMsg* message);
    int get_information();
    int get_backscan_image();
    void push_information();

    ComRef<orv::IOrvImage> m_image;
    ComRef<orv::IOrvImage> m_back;
    ComRef<orv::IOrvEnumImage> m_images;
    // get_backscan_image met the batch end and pushed its error ahead of it.
    bool m_error_pushed = false;
};

}  // namespace glassbed
