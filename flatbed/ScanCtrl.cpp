/*
 * Runs a batch of flatbed pages. After Init has loaded the libraries, ScanBatchStart builds the
 * scan information and the core; for a page, ScanPageStart obtains an iterator, ScanReadData moves
 * its chunks into the stream and scan_end closes it; ScanBatchFinish ends the batch. The core does
 * the scanning, while this class owns the core, the iterator and the scan information and ends
 * them in that dependency order. A set m_iiter means an open page, and m_page_read_through tells
 * scan_end whether the unit must still be stopped.
 */
#include "ScanCtrl.h"

#include <new>

#include "FlatbedScanner.h"
#include "InfoLog.h"
#include "ScanCoreFactory.h"
#include "TagAccess.h"
#include "WorkerLibraries.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

using orv::LogError;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

constexpr const char* kSourceName = "ScanCtrl";
// Where this file reports its errors, as the logs have always shown them.
constexpr int kLineNoIterator = 148;
constexpr int kLineNoPageIterator = 193;
constexpr int kLineNoScanInformation = 293;
constexpr int kLineScanInformation = 324;
constexpr int kLineCreateCore = 339;
constexpr int kLineCoreBatchStart = 346;
constexpr int kLinePageEnd = 391;
constexpr int kLineUninit = 426;

}  // namespace

CScanCtrl::CScanCtrl(CFlatbedScanner* flatbed, IUnknown* driver) : m_pflatbed(flatbed), m_pDriver(driver) {}

// Iterator and core go before the scan information they work with. The Release happens in the body
// because the DLL holders, members destroyed afterwards, keep the library that created the object.
CScanCtrl::~CScanCtrl() {
    m_iiter.reset();
    m_core.reset();
    ReleaseKeptModules();
    if (m_psinfo) m_psinfo->Release();
    m_psinfo = nullptr;
}

// Must succeed before a batch. If the first load fails, m_infodll is still null on a fresh object
// and batchscan_start refuses with kBadArgument.
int CScanCtrl::Init() {
    LogTrace("CScanCtrl::Init() start");
    m_ipdll.reset(new (std::nothrow) COrvRetouchDll());
    if (!m_ipdll) {
        LogError("m_ipdll.get() is NULL error");
        return isis::kOutOfMemory;
    }
    int32_t hr = m_ipdll->load();
    if (hr < 0) {
        LogError("m_ipdll->load() error 0x%x", static_cast<unsigned>(hr));
        return orv::IsisErrorFromHresult(hr, isis::kLibraryLoadFailed);
    }
    m_infodll.reset(new (std::nothrow) CAlmanacDll());
    if (!m_infodll) {
        LogError("m_infodll.get() is NULL error");
        return isis::kOutOfMemory;
    }
    hr = m_infodll->load();
    if (hr < 0) {
        LogError("m_infodll->load() error 0x%x", static_cast<unsigned>(hr));
        return orv::IsisErrorFromHresult(hr, isis::kLibraryLoadFailed);
    }
    LogTrace("CScanCtrl::Init() end");
    return 0;
}

// Keeps the scan information and both DLL holders; the destructor drops them. The iterator goes
// first because it may read from a queue that lives inside the core.
void CScanCtrl::Uninit() {
    LogTrace("CScanCtrl::Uninit() start");
    m_iiter.reset();
    // The pages' threads have ended with the core: their libraries may go.
    m_core.reset();
    ReleaseKeptModules();
    LogTrace("CScanCtrl::Uninit() end");
}

int CScanCtrl::ScanCancel(int n) {
    LogTrace("CScanCtrl::ScanCancel(%d) start", n);
    // May come from another thread while the page is read: only a request,
    // which the unit's read serves at its next piece; the page end joins.
    if (m_pflatbed) m_pflatbed->request_stop();
    LogTrace("CScanCtrl::ScanCancel() end");
    return 0;
}

// Saves the feeder's TAG_WINDOW before the batch runs, for ScanBatchFinish to write back. A failed
// read is only logged: the batch goes on, and m_window_read stays false.
int CScanCtrl::ScanBatchStart(int n) {
    LogTrace("CScanCtrl::ScanBatchStart(%d) start", n);
    m_window_read = false;
    // A cancel of an earlier batch does not reach into this one.
    if (m_pflatbed) m_pflatbed->clear_stop();
    if (OffersDriverC2(m_pDriver)) {
        int32_t window = 0;
        const int result = TagGetLong(m_pDriver, TagSide::Feeder, isis::TAG_WINDOW, &window);
        if (result == 0) {
            m_saved_window = window;
            m_window_read = true;
        } else {
            LogError("TagGetLong error %d", result);
        }
    }
    const int result = batchscan_start();
    if (result != 0) return result;
    LogTrace("CScanCtrl::ScanBatchStart() end");
    return 0;
}

// The order matters: create_core asks the scan information for the window count, so that must be
// initialised first. A failing step leaves the earlier ones in place; the next batch start or the
// destructor replaces or releases them.
int CScanCtrl::batchscan_start() {
    LogTrace("CScanCtrl::batchscan_start() start");
    if (!m_infodll || !m_ipdll) return isis::kBadArgument;

    int result = init_scan_information();
    if (result != 0) {
        LogError("error %d %s %d", result, kSourceName, kLineScanInformation);
        return result;
    }
    m_PageCtrl.reset(m_pDriver);
    result = create_core();
    if (result != 0) {
        LogError("error %d %s %d", result, kSourceName, kLineCreateCore);
        return result;
    }
    result = m_core->batchscan_start();
    if (result != 0) {
        LogError("error %d %s %d", result, kSourceName, kLineCoreBatchStart);
        return result;
    }
    LogTrace("CScanCtrl::batchscan_start() end");
    return 0;
}

int CScanCtrl::init_scan_information() {
    LogTrace("CScanCtrl::init_scan_information() start");
    // A scan information left by the previous batch is given up here. A core from that batch may
    // still exist, but it holds its own reference until create_core deletes it.
    if (m_psinfo) m_psinfo->Release();
    m_psinfo = nullptr;
    const HRESULT hr = m_infodll->CreateAlmanac ? m_infodll->CreateAlmanac(&m_psinfo) : orv::kHrProcNotFound;
    if (FAILED(hr)) {
        // Cleared so that neither the next start nor the destructor releases a pointer from a
        // failed call.
        m_psinfo = nullptr;
        LogError("m_infodll->load() error 0x%x", static_cast<unsigned>(hr));
        return orv::IsisErrorFromHresult(hr, isis::kLibraryLoadFailed);
    }
    // A call that succeeds without delivering an object is caught here, before Init is called
    // through the pointer.
    if (m_psinfo == nullptr) {
        LogError("m_psinfo==NULL error %s %d", kSourceName, kLineNoScanInformation);
        return isis::kBadArgument;
    }
    orv::IOrvSDKDriverC* driver = nullptr;
    if (m_pDriver == nullptr ||
        FAILED(m_pDriver->QueryInterface(orv::IID_IOrvSDKDriverC, reinterpret_cast<void**>(&driver)))) {
        LogError("m_psinfo->Init(m_pDriver) error %d", isis::kBadArgument);
        return isis::kBadArgument;
    }
    // The scan information keeps the adapter without a reference; the adapter outlives it.
    const int result = m_psinfo->Init(driver);
    // Gives back the reference from QueryInterface whether or not Init succeeded.
    driver->Release();
    if (result != 0) {
        LogError("m_psinfo->Init(m_pDriver) error %d", result);
        return result;
    }
    LogTrace("CScanCtrl::init_scan_information() end");
    return 0;
}

void CScanCtrl::delete_core() {
    LogTrace("CScanCtrl::delete_core() start");
    m_core.reset();
    LogTrace("CScanCtrl::delete_core() end");
}

int CScanCtrl::create_core() {
    LogTrace("CScanCtrl::create_core() start");
    // The old core goes before the new one is made, so after a failure m_core is null and
    // ScanPageStart refuses rather than scanning with the last batch's core.
    delete_core();
    ScanCoreRequest request{ScanCoreKind::SingleStream, m_pflatbed, m_pDriver, m_psinfo};
    // A window count of 0 or 1 takes the single stream, 2 or more the multi stream.
    if (m_psinfo->get_value(orv::ALMANAC_APP, orv::AV_WINDOW_COUNT) < 2) {
        LogTrace("Single Stream");
    } else {
        LogTrace("Multi Stream");
        request.kind = ScanCoreKind::MultiStream;
    }
    IFlatbedScanCtrl* core = nullptr;
    const int result = CreateScanCore(request, &core);
    if (result != 0) return result;
    // A maker set through SetScanCoreFactory could answer 0 and still leave the pointer null.
    if (core == nullptr) return isis::kOutOfMemory;
    m_core.reset(core);
    return 0;
}

int CScanCtrl::ScanPageStart(int n) {
    LogTrace("CScanCtrl::ScanPageStart(%d) start", n);
    // The page counter is asked before the core, so kNoPage comes back without the unit being
    // touched.
    if (!m_PageCtrl.OK()) {
        LogTrace("m_PageCtrl.OK() return false. so No Page!!!");
        return isis::kNoPage;
    }
    LogTrace("CScanCtrl::scan_start() start");
    if (!m_core) {
        LogError("programing miss!!");
        return isis::kBadArgument;
    }
    // A local pointer receives the result, so a failed start leaves m_iiter as it was. On success
    // m_iiter takes ownership.
    CImgIterator* iterator = nullptr;
    const int result = m_core->scan_start(&iterator);
    if (result != 0) return result;
    LogTrace("CScanCtrl::scan_start() end");
    m_iiter.reset(iterator);
    m_page_read_through = false;
    LogTrace("CScanCtrl::ScanPageStart() end");
    return 0;
}

int CScanCtrl::ScanForwardTags(int n) {
    LogTrace("CScanCtrl::ScanForwardTags(%d) start", n);
    if (!m_iiter) {
        LogError("m_iiter is NULL. %s %d", kSourceName, kLineNoIterator);
        return isis::kOutOfMemory;
    }
    const int result = m_iiter->forward_tags();
    if (result != 0) return result;
    LogTrace("CScanCtrl::ScanForwardTags() end");
    return 0;
}

// Called repeatedly, one chunk at a time. The chunk is freed on return even when the write fails,
// so a failed write cannot be repeated with the same data.
int CScanCtrl::ScanReadData(orv::IOrvDataStream* stream) {
    // No open page: nothing to read, as for the forward tags.
    if (!m_iiter) {
        LogError("m_iiter is NULL. %s %d", kSourceName, kLineNoIterator);
        return isis::kOutOfMemory;
    }
    if (!m_iiter->has_next()) {
        const int reason = m_iiter->reason_of_no_next();
        // Only the regular end sets the flag. If the iterator stops for another reason, such as an
        // error, scan_end still treats the page as unfinished and stops the unit.
        if (reason == isis::kEndOfZone) m_page_read_through = true;
        return reason;
    }
    std::unique_ptr<CImgPiece> chunk(m_iiter->next());
    if (!chunk) return isis::kOutOfMemory;
    const int result = stream->Write(chunk->get_data(), static_cast<UINT>(chunk->get_size()));
    if (result != 0) LogError("pStream->Write error %d", result);
    return result;
}

// Logs failures and carries on, so each later step runs whatever the earlier ones answered. For
// example, if the caller leaves after 3 of 10 chunks, the flag is still false: the unit is asked
// to stop, the tags and the core's page end follow, and stop_page joins the threads.
int CScanCtrl::scan_end() {
    // A page left before its end (a cancel, or the kit moving on) stops the
    // unit first, so that neither its tags nor its threads wait for the rest.
    const bool stopped = m_iiter && !m_page_read_through;
    if (stopped && m_pflatbed) m_pflatbed->request_stop();
    if (m_iiter) {
        const int result = m_iiter->backward_tags();
        if (result != 0) LogError("m_iiter->backward_tags() error %d", result);
    } else {
        LogError("error %s %d", kSourceName, kLineNoPageIterator);
    }
    LogTrace("CScanCtrl::scan_end() start");
    if (m_core) {
        const int result = m_core->scan_end();
        if (result != 0) LogError("error %d %s %d", result, kSourceName, kLinePageEnd);
    } else {
        LogError("programing miss!!");
        LogError("scan_end() error %d", isis::kBadArgument);
    }
    // Comes after the backward tags and the core's page end. In CScanCtrlBase it also withdraws
    // the stop request, so that the next page can scan.
    if (stopped && m_core) m_core->stop_page();
    LogTrace("CScanCtrl::scan_end() end");
    // Deleted last, because backward_tags needs the iterator and a null m_iiter marks the page as
    // closed.
    m_iiter.reset();
    m_page_read_through = false;
    return 0;
}

// Answers 0 even when the batch end fails, and restores the window in that case too. If the start
// read window 2, then 2 is written back, whatever the batch set in between.
int CScanCtrl::ScanBatchFinish(int n) {
    LogTrace("CScanCtrl::ScanBatchFinish(%d) start", n);
    const int result = batchscan_end();
    if (result != 0) LogError("batchscan_end() error %d", result);
    // Only a value that was read goes back to the host scanner.
    if (m_window_read && OffersDriverC2(m_pDriver))
        TagSetLong(m_pDriver, TagSide::Feeder, isis::TAG_WINDOW, m_saved_window);
    LogTrace("CScanCtrl::ScanBatchFinish() end");
    return 0;
}

int CScanCtrl::batchscan_end() {
    LogTrace("CScanCtrl::batchscan_end() start");
    if (!m_core) {
        LogError("programing miss!!(1)");
        return isis::kBadArgument;
    }
    if (!m_psinfo) {
        LogError("programing miss!!(2)");
        return isis::kBadArgument;
    }
    // A page still open (no page end came) ends with the batch, before the
    // scan information that its threads use.
    if (m_iiter) {
        if (m_pflatbed) m_pflatbed->request_stop();
        m_core->stop_page();
        m_iiter.reset();
    }
    // The core ends before the scan information is uninitialised, since its page threads use that
    // object. A core error is only logged; the value returned is that of Uninit.
    int result = m_core->batchscan_end();
    if (result != 0) LogError("m_core->batchscan_end() error %d", result);
    result = m_psinfo->Uninit();
    if (result != 0) LogError("error %d %s %d", result, kSourceName, kLineUninit);
    // Core and scan information stay allocated after the batch. Uninit or the next batch start
    // deletes the core.
    m_PageCtrl.reset();
    LogTrace("CScanCtrl::batchscan_end() end");
    return result;
}

}  // namespace glassbed
