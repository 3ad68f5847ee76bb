/*
 * Scans one page at a time through a chain of stages. The scan stage runs on its own thread and
 * feeds queue A, the image-processing stage runs on a second thread and moves work from A to queue
 * B, and the driver stage, returned as the page's iterator, reads B on the caller's side.
 * scan_start configures and calibrates the unit, then builds the stages and starts the threads.
 * Stages and queues are replaced only after both threads have been joined, so each path that
 * rebuilds or destroys them goes through stop_thread first.
 */
#include "ScanCtrlBase.h"

#include <objbase.h>

#include <new>

#include "BlockGeometry.h"
#include "DriverProcess.h"
#include "FlatbedScanner.h"
#include "FlatbedSettings.h"
#include "IPProcess.h"
#include "PageHolding.h"
#include "InfoLog.h"
#include "ScanProcess.h"
#include "WorkerThreads.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/OrvSDKDriver.h"

using orv::LogError;
using orv::LogInfo;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

// How often the stop looks at queue B while it waits for the threads.
constexpr DWORD kStopPollMs = 20;

// Keeps the low 16 bits as an unsigned value: 70000 becomes 4464 and -1 becomes 65535.
int32_t Cut16(int32_t value) { return static_cast<uint16_t>(value); }

// Needs m_bAutoDelete off, or the thread object would delete itself and leave this pointer
// dangling. The wait has no limit, so the caller must see to it that the thread can end. Nulling
// the pointer makes a second call harmless.
void JoinAndDelete(mfc::CWinThread*& thread) {
    if (thread == nullptr) return;
    WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
    thread = nullptr;
}

}  // namespace

// Copies the scanner-side values of the scan information. Size, position and resolution are cut to
// 16 bits, while samples, bits and unit pass unchanged. The lamp value counts as on only above 0,
// so a negative answer gives 0.
FlatbedScanSettings MakeFlatbedScanSettings(orv::IOrvAlmanac* s) {
    FlatbedScanSettings r{};
    r.width = Cut16(s->get_width(orv::ALMANAC_SCANNER, 1));
    r.length = Cut16(s->get_length(orv::ALMANAC_SCANNER, 1));
    r.left = Cut16(s->get_left(orv::ALMANAC_SCANNER, 1));
    r.top = Cut16(s->get_top(orv::ALMANAC_SCANNER, 1));
    r.xres = Cut16(s->get_xres(orv::ALMANAC_SCANNER));
    r.yres = Cut16(s->get_yres(orv::ALMANAC_SCANNER));
    r.spp = s->get_spp(orv::ALMANAC_SCANNER);
    r.bps = s->get_bps(orv::ALMANAC_SCANNER);
    r.back = s->get_value(orv::ALMANAC_APP, orv::AV_REMOVE_LAMP) > 0 ? 1 : 0;
    r.unit = s->get_unit();
    return r;
}

// An adapter without IOrvCommonInformation counts as not simulating. CSDKDriverCForWia answers
// FALSE, so WIA scans use the real scan stage.
bool DriverSimulates(IUnknown* driver) {
    auto information = ComRef<orv::IOrvCommonInformation>::query(driver, orv::IID_IOrvCommonInformation);
    return information && information->IsSimulationMode();
}

CScanCtrlBase::CScanCtrlBase(CFlatbedScanner* flatbed, IUnknown* driver, orv::IOrvAlmanac* scanInformation)
    : m_pflatbed(flatbed), m_pDriver(driver), m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)) {}

// The threads run the stages through raw member access, so they are joined before the stages are
// deleted.
CScanCtrlBase::~CScanCtrlBase() {
    // A page still running ends at once with its controller.
    stop_page();
    m_pip_process.reset();
    m_pscan_process.reset();
}

// Nothing is set up per batch: semaphores, stages and threads are made for each page in scan().
int CScanCtrlBase::batchscan_start() {
    LogTrace("CScanCtrlBase::batchscan_start() start");
    LogTrace("CScanCtrlBase::batchscan_start() end");
    return 0;
}

// Joins nothing. Threads of a page read to its end stay referenced until the next prepare,
// stop_page or the batch end collects them.
int CScanCtrlBase::scan_end() {
    LogTrace("CScanCtrlBase::scan_end() start");
    LogTrace("CScanCtrlBase::scan_end() end");
    return 0;
}

int CScanCtrlBase::batchscan_end() {
    LogTrace("CScanCtrlBase::batchscan_end() start");
    // The scan information ends with the batch: no thread of its pages may run on.
    stop_page();
    LogTrace("CScanCtrlBase::batchscan_end() end");
    return 0;
}

// Each step needs the one before: settings go to the unit, then tell_scanner and calibration run,
// and only then do threads start. A failure before scan() leaves no new thread running and *out
// unwritten.
int CScanCtrlBase::scan_start(CImgIterator** out) {
    LogTrace("CScanCtrlBase::scan_start() start");
    if (out == nullptr) return isis::kBadArgument;
    if (m_pflatbed == nullptr || !m_psinfo) return isis::kBadArgument;
    // Decided before the unit scans: a page that cannot be held goes out of
    // process, one that cannot be delivered at all is refused here.
    const int holding = DecidePageHolding(m_psinfo.get(), &m_holding);
    if (holding != 0) return holding;
    const FlatbedScanSettings settings = MakeFlatbedScanSettings(m_psinfo.get());
    int result = m_pflatbed->set_scanparam(&settings);
    if (result != 0) return result;
    result = m_pflatbed->tell_scanner();
    if (result != 0) return result;
    LogTrace("m_pflatbed->calibration() start");
    result = m_pflatbed->calibration();
    if (result != 0) {
        LogError("m_pflatbed->calibration() error %d", result);
        return result;
    }
    LogTrace("m_pflatbed->calibration() end");
    result = scan(out);
    if (result != 0) {
        LogError("scan error %d", result);
        return result;
    }
    LogTrace("CScanCtrlBase::scan_start() end");
    return 0;
}

// Threads start before the iterator exists, which works because queue B holds their output until
// it is read. If creating the iterator fails, the threads are already running, and stop_page or
// the next prepare ends them.
int CScanCtrlBase::scan(CImgIterator** out) {
    LogTrace("CScanCtrlBase::scan() start");
    int result = prepare();
    if (result != 0) return result;
    result = start_threads();
    if (result != 0) return result;
    result = create_driver_process(out);
    if (result != 0) return result;
    LogTrace("CScanCtrlBase::scan() end");
    return 0;
}

int CScanCtrlBase::prepare() {
    LogTrace("CScanCtrlBase::prepare() start");
    // Threads of an earlier page (one not read to its end) still use the
    // stages and semaphores: they end before anything is replaced.
    stop_thread();
    // Made anew for each page, so that no count from an earlier page carries over.
    if (!m_queueA.create_semaphores() || !m_queueB.create_semaphores()) return isis::kBadArgument;
    int result = create_ip_process();
    if (result != 0) {
        LogError("create_ip_process() error %d", result);
        return result;
    }
    result = create_scan_process();
    if (result != 0) {
        LogError("create_scan_process() error %d", result);
        return result;
    }
    LogTrace("CScanCtrlBase::prepare() end");
    return 0;
}

int CScanCtrlBase::create_scan_process() {
    LogTrace("CScanCtrlBase::create_scan_process() start");
    COrvProcess* stage = nullptr;
    if (DriverSimulates(m_pDriver))
        stage = new (std::nothrow) CScanProcessSimulation(&m_queueA, m_pflatbed, m_pDriver, m_psinfo.get());
    else
        stage = new (std::nothrow) CScanProcess(&m_queueA, m_pflatbed, m_pDriver, m_psinfo.get());
    if (stage == nullptr) return isis::kOutOfMemory;
    // m_holding was set by DecidePageHolding at the start of the page. The cast relies on
    // CScanProcessSimulation deriving from CScanProcess; any other stage class added above must do
    // so too.
    static_cast<CScanProcess*>(stage)->set_out_of_process(m_holding == PageHolding::OutOfProcess);
    m_pscan_process.reset(stage);
    LogTrace("CPageScanCtrl::create_scan_process() end");
    return 0;
}

// Called by prepare on the subclass, which thereby chooses the image-processing stage. The old
// stage is deleted by reset, so its thread must have ended.
int CPageScanCtrl::create_ip_process() {
    LogTrace("CScanCtrlBase::create_ip_process() start");
    auto* stage = new (std::nothrow) CPageIPProcess(&m_queueA, &m_queueB, m_pDriver, m_psinfo.get());
    if (stage == nullptr) return isis::kOutOfMemory;
    m_pip_process.reset(stage);
    LogTrace("CScanCtrlBase::create_ip_process() end");
    return 0;
}

int CBlockScanCtrl::create_ip_process() {
    LogTrace("CBlockScanCtrl::create_ip_process() start");
    auto* stage = new (std::nothrow) CBlockIPProcess(&m_queueA, &m_queueB, m_pDriver, m_psinfo.get());
    if (stage == nullptr) return isis::kOutOfMemory;
    m_pip_process.reset(stage);
    LogTrace("CBlockScanCtrl::create_ip_process() end");
    return 0;
}

// The way to end a page early. The request is made only when a thread is held, but withdrawn in
// any case; left set, it would stop the next page as well.
void CScanCtrlBase::stop_page() {
    // The unit's read ends at its next piece; the stages then end the page.
    if (m_pflatbed && (m_scan_thread || m_ip_thread)) m_pflatbed->request_stop();
    stop_thread();
    if (m_pflatbed) m_pflatbed->clear_stop();
}

// The caller owns the stage returned. It points to this controller's queue B, so it must not be
// used after the controller is gone.
int CScanCtrlBase::create_driver_process(CImgIterator** out) {
    LogTrace("%s::create_driver_process() start", controller_name());
    *out = nullptr;
    auto* stage = new (std::nothrow) CDriverProcess(&m_queueB, m_pDriver, m_psinfo.get());
    if (stage == nullptr) return isis::kOutOfMemory;
    *out = stage;
    LogTrace("%s::create_driver_process() end", controller_name());
    return 0;
}

// Both threads are created suspended and resumed only when both exist, so neither stage runs
// without its partner. Auto-delete is switched off before the resume, since a short-lived thread
// could otherwise delete itself before JoinAndDelete.
int CScanCtrlBase::start_threads() {
    stop_thread();
    m_abandon = 0;
    m_scan_thread = StartWorkerThread(scan_thread, this, kScanThreadName);
    m_ip_thread = StartWorkerThread(ip_thread, this, kImageProcessThreadName);
    if (m_scan_thread && m_ip_thread) {
        m_scan_thread->m_bAutoDelete = FALSE;
        m_ip_thread->m_bAutoDelete = FALSE;
        m_scan_thread->ResumeThread();
        m_ip_thread->ResumeThread();
        return 0;
    }
    LogError("m_pscan_process is NULL");
    // The one thread made waits suspended: it ends at once without its stage.
    InterlockedExchange(&m_abandon, 1);
    for (mfc::CWinThread** thread : {&m_scan_thread, &m_ip_thread}) {
        if (*thread == nullptr) continue;
        (*thread)->m_bAutoDelete = FALSE;
        (*thread)->ResumeThread();
        JoinAndDelete(*thread);
    }
    return isis::kBadArgument;
}

// Throws away the output in queue B until both threads have ended. Without this, an
// image-processing stage blocked on a full queue would never finish and the joins in stop_thread
// would wait forever.
void CScanCtrlBase::clear_queue() {
    LogTrace("CScanCtrlBase::clear_queue() start");
    HANDLE threads[2];
    for (;;) {
        DWORD count = 0;
        if (m_ip_thread) threads[count++] = m_ip_thread->m_hThread;
        if (m_scan_thread) threads[count++] = m_scan_thread->m_hThread;
        // A timeout of 0 only asks whether all threads held have ended; the pause between looks is
        // the wait in pop_within. With no thread held, the wait is skipped.
        if (count == 0 || WaitForMultipleObjects(count, threads, TRUE, 0) != WAIT_TIMEOUT) break;
        // The image-processing stage may wait for room in queue B.
        if (COrvMsg* message = m_queueB.pop_within(kStopPollMs)) delete message;
    }
    while (COrvMsg* message = m_queueB.pop_within(0)) delete message;
    LogTrace("CScanCtrlBase::clear_queue() end");
}

// Does not ask the unit to stop. Without a request made earlier, as in stop_page, it waits until
// the page has run through, discarding its data.
void CScanCtrlBase::stop_thread() {
    LogTrace("CScanCtrlBase::stop_thread() start");
    clear_queue();
    JoinAndDelete(m_ip_thread);
    JoinAndDelete(m_scan_thread);
    LogTrace("CScanCtrlBase::scanstop_thread end");
}

UINT __cdecl CScanCtrlBase::scan_thread(LPVOID parameter) {
    auto* self = static_cast<CScanCtrlBase*>(parameter);
    if (self->m_abandon) return 0;
    const HRESULT hr = InitializeWorkerCom(kScanThreadName);
    if (FAILED(hr)) {
        // The stages below still see the page end.
        LogError("CoInitialize error in scan 0x%x", static_cast<unsigned>(hr));
        // The error goes in before the batch end, so the image-processing stage receives both a
        // reason and an end instead of waiting on queue A for good.
        self->m_pscan_process->push_error(orv::IsisErrorFromHresult(hr, isis::kBadArgument));
        self->m_pscan_process->push_batch_end();
        return 0;
    }
    LogInfo("SCAN start");
    self->m_pscan_process->run_guarded();
    LogInfo("SCAN end");
    CoUninitialize();
    return 0;
}

// Runs its stage even when COM fails, because the stage is what takes from queue A and passes the
// page end on to the reader of queue B.
UINT __cdecl CScanCtrlBase::ip_thread(LPVOID parameter) {
    auto* self = static_cast<CScanCtrlBase*>(parameter);
    if (self->m_abandon) return 0;
    const HRESULT hr = InitializeWorkerCom(kImageProcessThreadName);
    if (FAILED(hr)) MessageBoxA(nullptr, "CoInitialize error in image process", "error", MB_OK);
    LogInfo("IMAGE PROCESS start");
    self->m_pip_process->run_guarded();
    LogInfo("IMAGE PROCESS end");
    // Balances only a successful initialisation; S_FALSE counts as one and needs the call too.
    if (SUCCEEDED(hr)) CoUninitialize();
    return 0;
}

}  // namespace glassbed
