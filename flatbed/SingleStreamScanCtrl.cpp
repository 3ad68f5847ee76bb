/*
 * Runs the windows of a flatbed page from a single reading of the glass. The first window goes
 * through a page or block controller that drives the device; later windows are processed from the
 * original image kept in the first window's information store. In CMultiStreamScanCtrl a set
 * m_scan means the first window is still due or running. scan_end() saves the store and drops
 * m_scan, which sends the next scan_start() to the later windows. batchscan_start() must come
 * before all of this, as it loads the processing library and creates m_scan.
 */
#include "SingleStreamScanCtrl.h"

#include <new>

#include "CancelLoan.h"
#include "FlatbedSettings.h"
#include "InfoLog.h"
#include "PageImgIterator.h"
#include "PieceImage.h"
#include "TagAccess.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"
#include "orv/OrvOriginalImageStore.h"

using orv::LogError;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

// Printed in error lines together with one of the numbers below, each of which marks one failure
// point, so that equal error codes can be told apart in the log.
constexpr const char* kSourceName = "MultiStreamScanCtrl";
constexpr int kLineBatchEnd = 494;
constexpr int kLineSrcOutOfPointer = 565;
constexpr int kLineSrcNoStore = 566;
constexpr int kLineSrcInformation = 572;
constexpr int kLineSrcQuery = 576;
constexpr int kLineSrcImages = 582;
constexpr int kLineNoOut = 597;
constexpr int kLineNoStore = 598;
constexpr int kLineInformation = 604;
constexpr int kLineQuery = 608;
constexpr int kLineImage = 614;
constexpr int kLineLoad = 644;
constexpr int kLineNoList = 648;
constexpr int kLineOutprocess = 659;
constexpr int kLineEmptyResult = 664;
constexpr int kLineIterator = 671;
constexpr int kLineStore = 738;
constexpr int kLineFirstBatchEnd = 762;

}  // namespace

// ---- one window ----

CSingleStreamScanCtrl::CSingleStreamScanCtrl(CFlatbedScanner* flatbed, IUnknown* driver,
                                             orv::IOrvAlmanac* scanInformation)
    : m_pflatbed(flatbed), m_pDriver(driver), m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)) {}

CSingleStreamScanCtrl::~CSingleStreamScanCtrl() { delete_core(); }

// Destroying the core stops its worker threads before its stages go away, so nothing of the old
// page runs on after this.
void CSingleStreamScanCtrl::delete_core() {
    LogTrace("CSingleStreamScanCtrl::delete_core() start");
    m_core.reset();
    LogTrace("CSingleStreamScanCtrl::delete_core() end");
}

int CSingleStreamScanCtrl::create_core() {
    LogTrace("CSingleStreamScanCtrl::create_core() start");
    // The old core goes first, so that two controllers never work with the same unit at once.
    delete_core();
    // Values below 1 choose page mode, 1 and above block mode; CScanProcess::scan_read() splits at
    // the same point.
    if (m_psinfo->get_value(orv::ALMANAC_APP, orv::AV_WINDOWS_NOT_READ) < 1) {
        LogTrace("CPageScanCtrl");
        m_core.reset(new (std::nothrow) CPageScanCtrl(m_pflatbed, m_pDriver, m_psinfo.get()));
    } else {
        LogTrace("CBlockScanCtrl");
        m_core.reset(new (std::nothrow) CBlockScanCtrl(m_pflatbed, m_pDriver, m_psinfo.get()));
    }
    if (!m_core) return isis::kOutOfMemory;
    LogTrace("CSingleStreamScanCtrl::create_core() end");
    return 0;
}

// Each batch gets a new core, so a page or block setting changed since the last batch takes effect
// here.
int CSingleStreamScanCtrl::batchscan_start() {
    LogTrace("CSingleStreamScanCtrl::batchscan_start() start");
    if (!m_psinfo) return isis::kBadArgument;
    const int result = create_core();
    if (result != 0) return result;
    return m_core->batchscan_start();
}

int CSingleStreamScanCtrl::scan_start(CImgIterator** out) {
    // Without a successful create_core() in batchscan_start() there is nothing to start.
    if (!m_core) return isis::kBadArgument;
    return m_core->scan_start(out);
}

void CSingleStreamScanCtrl::stop_page() {
    if (m_core) m_core->stop_page();
}

// An error of the core is logged but the caller gets 0, also when there is no core, so ending
// twice or without a start does no harm.
int CSingleStreamScanCtrl::scan_end() {
    if (m_core) {
        const int result = m_core->scan_end();
        if (result != 0) LogError("m_core->scan_end() error %d", result);
    }
    return 0;
}

// Returns 0 in the same way as scan_end(). The core itself stays until the next create_core() or
// the destructor.
int CSingleStreamScanCtrl::batchscan_end() {
    if (m_core) {
        const int result = m_core->batchscan_end();
        if (result != 0) LogError("m_core->batchscan_end() error %d", result);
    }
    return 0;
}

// ---- several windows ----

CMultiStreamScanCtrl::CMultiStreamScanCtrl(CFlatbedScanner* flatbed, IUnknown* driver,
                                           orv::IOrvAlmanac* scanInformation)
    : m_pflatbed(flatbed), m_pDriver(driver), m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)) {}

// The scan goes first because its threads may still be working. m_ip comes from the library in
// m_ipdll, which as a member is destroyed only after this body, so the object is released while
// its code is still loaded.
CMultiStreamScanCtrl::~CMultiStreamScanCtrl() {
    m_scan.reset();
    m_ip.reset();
    m_store.reset();
}

int CMultiStreamScanCtrl::batchscan_start() {
    LogTrace("CMultiStreamScanCtrl::batchscan_start() start");
    m_ipdll.reset(new (std::nothrow) COrvRetouchDll());
    if (!m_ipdll) return isis::kOutOfMemory;
    // Loading comes before the scan controller is made, so a missing library fails the batch
    // before any page is read.
    const int32_t hr = m_ipdll->load();
    if (hr < 0) return orv::IsisErrorFromHresult(hr, isis::kLibraryLoadFailed);
    m_scan.reset(new (std::nothrow) CSingleStreamScanCtrl(m_pflatbed, m_pDriver, m_psinfo.get()));
    if (!m_scan) return isis::kOutOfMemory;
    const int result = m_scan->batchscan_start();
    if (result != 0) return result;
    LogTrace("CMultiStreamScanCtrl::batchscan_start() end");
    return 0;
}

int CMultiStreamScanCtrl::scan_start(CImgIterator** out) {
    LogTrace("CMultiStreamScanCtrl::scan_start() start");
    if (out == nullptr) return isis::kBadArgument;
    // m_scan is the switch between the first window and the later ones; scan_end() clears it.
    if (!m_scan) return scan_start_more(out);
    LogTrace("CMultiStreamScanCtrl::scan_start_first() start");
    // Cleared before the start, so that after a failure scan_end() does not ask an old iterator
    // for its store.
    m_first_iterator = nullptr;
    const int result = m_scan->scan_start(out);
    LogTrace("CMultiStreamScanCtrl::scan_start_first() end");
    if (result != 0) return result;
    // Only a borrowed pointer: the caller gets the iterator and must keep it alive until
    // scan_end() has fetched the store from it.
    m_first_iterator = *out;
    return 0;
}

void CMultiStreamScanCtrl::stop_page() {
    // Only the first page reads the unit; the further ones run in this thread.
    if (m_scan) m_scan->stop_page();
}

int CMultiStreamScanCtrl::scan_end() {
    if (m_scan) {
        if (m_first_iterator) {
            orv::IOrvInformationStore* store = nullptr;
            // The store has to be taken now, since it holds the original image that
            // get_src_image() and get_src_images() need for the later windows. The reference
            // received goes into m_store.
            const int result = m_first_iterator->get_store(&store);
            if (result != 0) LogError("error %d %s %d", result, kSourceName, kLineStore);
            else m_store.reset(store);
            m_first_iterator = nullptr;
        }
        return scan_end_first();
    }
    LogTrace("CMultiStreamScanCtrl::scan_end_more() start");
    // Counterpart of the Init() in create_image_process(); it has to run while m_ip still holds
    // the object.
    if (m_ip) m_ip->UnInit();
    m_ip.reset();
    LogTrace("CMultiStreamScanCtrl::scan_end_more() end");
    return 0;
}

// Ends the inner batch and not just its page: the later windows come from the store and need no
// further reading. Clearing m_scan also makes the next scan_start() choose scan_start_more().
int CMultiStreamScanCtrl::scan_end_first() {
    LogTrace("CMultiStreamScanCtrl::scan_end_first() start");
    const int result = m_scan->batchscan_end();
    if (result != 0) LogError("m_scan->batchscan_end() error %d %s %d", result, kSourceName, kLineFirstBatchEnd);
    m_scan.reset();  // stops its worker threads
    LogTrace("CMultiStreamScanCtrl::scan_end_first() end");
    return result;
}

int CMultiStreamScanCtrl::batchscan_end() {
    // Still set only if the first window was never ended through scan_end(), for example after a
    // failed start.
    if (m_scan) {
        const int result = m_scan->batchscan_end();
        if (result != 0) LogError("error %d %s %d", result, kSourceName, kLineBatchEnd);
        m_scan.reset();
    }
    m_first_iterator = nullptr;
    // change_window() may have left a later window selected; the next batch begins again with
    // window 0.
    if (m_psinfo) m_psinfo->select_window(0);
    // Released before the library that created it is unloaded on the next line.
    m_ip.reset();
    m_ipdll.reset();
    LogTrace("CMultiStreamScanCtrl::batchscan_end() end");
    return 0;
}

void CMultiStreamScanCtrl::change_window() {
    LogTrace("CMultiStreamScanCtrl::change_window() start");
    int32_t window = 0;
    const int result = TagGetLong(m_pDriver, TagSide::Flatbed, isis::TAG_WINDOW, &window);
    // An unreadable window tag is no reason to fail: the error is logged and window 0 is used.
    if (result != 0) {
        LogError("TagGetLong error %d", result);
        window = 0;
    }
    m_psinfo->select_window(window);
    LogTrace("CMultiStreamScanCtrl::change_window() end");
}

// Call it after change_window(), because Init() is given the scan information with the window
// selected there. Each later window gets a new object, which scan_end() takes down again.
int CMultiStreamScanCtrl::create_image_process() {
    m_ip.reset();
    if (!m_ipdll || !m_ipdll->CreateRetouch) return isis::kLibraryLoadFailed;
    const HRESULT hr = m_ipdll->CreateRetouch(m_ip.put());
    // A call that succeeds but delivers no object is treated as E_FAIL, so m_ip is never used
    // while null.
    if (FAILED(hr) || !m_ip) return orv::IsisErrorFromHresult(FAILED(hr) ? hr : E_FAIL, isis::kLibraryLoadFailed);
    return m_ip->Init(m_psinfo.get());
}

// The original image store at key 1 of the first page's information store.
template <typename Store>
static int OriginalStore(orv::IOrvInformationStore* pages, REFIID iid, int lineInformation, int lineQuery,
                         int defaultCode, ComRef<Store>* out) {
    // Serves both source getters, which differ in the interface they ask for and in the numbers
    // they log. The entry's reference ends with this function; *out keeps the one from
    // QueryInterface().
    ComRef<IUnknown> entry;
    int result = pages->get_information(orv::INFO_ORIGINAL_STORE, entry.put());
    if (result != 0 || !entry) {
        // A store that reports success without an entry would otherwise make the caller go on with
        // a null pointer.
        if (result == 0) result = isis::kBadArgument;
        LogError("error %d %s %d", result, kSourceName, lineInformation);
        return result;
    }
    const HRESULT hr = entry->QueryInterface(iid, reinterpret_cast<void**>(out->put()));
    if (FAILED(hr)) {
        LogError("error 0x%x %s %d", static_cast<unsigned>(hr), kSourceName, lineQuery);
        return orv::IsisErrorFromHresult(hr, defaultCode);
    }
    return 0;
}

int CMultiStreamScanCtrl::get_src_image(orv::IOrvImage** out) {
    if (out == nullptr) {
        LogError("error %s %d", kSourceName, kLineNoOut);
        return isis::kBadArgument;
    }
    *out = nullptr;
    if (!m_store) {
        LogError("error %s %d", kSourceName, kLineNoStore);
        return isis::kBadArgument;
    }
    ComRef<orv::IOriginalImageStore> original;
    int result = OriginalStore(m_store.get(), orv::IID_IOriginalImageStore, kLineInformation, kLineQuery,
                               isis::kBadArgument, &original);
    if (result != 0) return result;
    // The code is passed on unchanged because scan_start_more() looks for kOutOfMemory in it and
    // then turns to the out-of-process way.
    result = original->get_image(out);
    if (result != 0) LogError("error %d %s %d", result, kSourceName, kLineImage);
    return result;
}

// The counterpart of get_src_image() for out-of-process work: it asks for the second interface,
// which gives the original as a list of pieces instead of one image.
int CMultiStreamScanCtrl::get_src_images(orv::IOrvEnumImage** out) {
    if (out == nullptr) {
        LogError("error %s %d", kSourceName, kLineSrcOutOfPointer);
        return isis::kBadArgument;
    }
    *out = nullptr;
    if (!m_store) {
        LogError("error %s %d", kSourceName, kLineSrcNoStore);
        return isis::kBadArgument;
    }
    ComRef<orv::IOriginalImageStore2> original;
    int result = OriginalStore(m_store.get(), orv::IID_IOriginalImageStore2, kLineSrcInformation, kLineSrcQuery,
                               isis::kBadArgument, &original);
    if (result != 0) return result;
    result = original->get_images(out);
    if (result != 0) LogError("error %d %s %d", result, kSourceName, kLineSrcImages);
    return result;
}

int CMultiStreamScanCtrl::scan_start_more(CImgIterator** out) {
    LogTrace("CMultiStreamScanCtrl::scan_start_more() start");
    if (out == nullptr) return isis::kBadArgument;
    // The window must be selected first, as both the processing object and the iterator work from
    // m_psinfo.
    change_window();
    int result = create_image_process();
    if (result != 0) return result;
    if (AlwaysOutprocess()) return scan_start_more_outprocess(out);
    ComRef<orv::IOrvImage> source;
    result = get_src_image(source.put());
    // A source that does not fit in memory as one image, or is reported without an image, can
    // still be handled in pieces.
    if (result == isis::kOutOfMemory || (result == 0 && !source)) return scan_start_more_outprocess(out);
    if (result != 0) return result;
    // execute() takes the address of this pointer and may replace or clear it, so ownership leaves
    // the ComRef here and whatever is left afterwards is released by hand.
    orv::IOrvImage* in = source.release();
    ComRef<orv::IOrvImage> processed;
    {
        // A step that falls back to a tool (pipit, tumbler) ends it at the cancel.
        const CCancelLoan cancel(m_store.get(), m_pDriver);
        result = m_ip->execute(&in, processed.put(), m_store.get());
    }
    if (in) in->Release();
    if (result != 0) {
        LogError("m_ip->execute() error %d", result);
        return result;
    }
    auto* iterator = new (std::nothrow) CPageImgIterator(m_pDriver, m_psinfo.get(), m_store.get());
    // The processed image is still held by its ComRef at this point and is freed on return.
    if (iterator == nullptr) return isis::kOutOfMemory;
    iterator->set_image(processed.release());
    *out = iterator;
    LogTrace("CMultiStreamScanCtrl::scan_start_more() end");
    return 0;
}

// Failures in here come back as kOutOfMemory whatever their cause; the real code or the place is
// found only in the log.
int CMultiStreamScanCtrl::scan_start_more_outprocess(CImgIterator** out) {
    LogTrace("CMultiStreamScanCtrl::scan_start_more_outprocess() start");
    if (out == nullptr) return isis::kOutOfMemory;
    COrvRetouchDll ipdll;  // freed on every path
    const int32_t hr = ipdll.load();
    if (hr < 0) {
        LogError("ipdll.load() error 0x%x", static_cast<unsigned>(hr));
        LogError("error %s %d", kSourceName, kLineLoad);
        return isis::kOutOfMemory;
    }
    orv::IOrvEnumImage* source = nullptr;
    // The list can be null even with a result of 0, so both are checked before it is handed over.
    if (get_src_images(&source) != 0 || source == nullptr) {
        if (source) source->Release();
        LogError("error %s %d", kSourceName, kLineNoList);
        return isis::kOutOfMemory;
    }
    ComRef<orv::IOrvEnumImage> result;
    int code = 0;
    {
        const CCancelLoan cancel(m_store.get(), m_pDriver);
        code = ipdll.OutprocessExecute(&source, result.put(), m_psinfo.get(), m_store.get());
    }
    // As with the single image, the call may have taken the list and cleared the pointer; only
    // what remains is released.
    if (source) source->Release();
    if (code != 0) {
        LogError("error %d %s %d", code, kSourceName, kLineOutprocess);
        return isis::kOutOfMemory;
    }
    // An empty list counts as a failure, so the iterator below starts with at least one piece.
    if (!result || result->get_count() <= 0) {
        LogError("error %s %d", kSourceName, kLineEmptyResult);
        return isis::kOutOfMemory;
    }
    auto* iterator = new (std::nothrow) CPieceImgIterator(m_pDriver, m_psinfo.get(), m_store.get());
    if (iterator == nullptr) {
        LogError("error %s %d", kSourceName, kLineIterator);
        return isis::kOutOfMemory;
    }
    iterator->set_images(result.release());
    *out = iterator;
    LogTrace("CMultiStreamScanCtrl::scan_start_more_outprocess() end");
    return 0;
}

}  // namespace glassbed
