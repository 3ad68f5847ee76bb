/*
 * Runs the Retouch processing as a stage between two message queues, in one of two modes. Block
 * mode hands each band to the processor as it arrives and collects what is left at the image's
 * end. Page mode only keeps what arrives and works when the image's end message comes, either in
 * this process on one image or through OutprocessExecute on a list. Both make an information store
 * for each page, lend it to a CCancelLoan during the processing calls, and report failures with
 * push_error.
 */
#include "IPProcess.h"

#include <new>

#include "AlmanacDll.h"
#include "CancelLoan.h"
#include "InfoLog.h"
#include "WorkerLibraries.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

using orv::LogError;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

constexpr const char* kSourceName = "IPProcess";
// These numbers only mark the place of an error in the log texts; nothing is computed from them.
constexpr int kLineBackError = 196;
constexpr int kLineNoBack = 200;
constexpr int kLineStoreBack = 212;
constexpr int kLineNoPageImage = 319;
constexpr int kLineNoList = 379;
constexpr int kLineEmptyList = 384;

}  // namespace

// The loaded modules are noted here, before the Retouch library comes in, so that
// KeepModulesLoadedSince has a starting point to compare with.
CBlockIPProcess::CBlockIPProcess(CMsgOrvQueue* input, CMsgOrvQueue* output, IUnknown* driver,
                                 orv::IOrvAlmanac* scanInformation)
    : COrvProcess(input, output),
      m_pDriver(driver),
      m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)),
      m_modules_before(LoadedModules()) {}

// The processor goes first, whatever order the members are declared in, because its code lives in
// the library m_ipdll loaded.
CBlockIPProcess::~CBlockIPProcess() { m_pip.reset(); }

// Failures leave as a thrown int holding an ISIS code, not as a return value. The library must be
// loaded first, since CreateRetouch is called through it.
void CBlockIPProcess::create_image_process() {
    LogTrace("CBlockIPProcess::create_image_process() start");
    m_ipdll.reset(new (std::nothrow) COrvRetouchDll());
    if (!m_ipdll) throw static_cast<int>(isis::kOutOfMemory);
    int32_t hr = m_ipdll->load();
    if (hr < 0) {
        LogError("m_ipdll->load() error 0x%x", static_cast<unsigned>(hr));
        throw orv::IsisErrorFromHresult(hr, isis::kLibraryLoadFailed);
    }
    m_pip.reset();
    hr = m_ipdll->CreateRetouch(m_pip.put());
    // Success without an object counts as a failure too; E_FAIL then replaces hr, which holds no
    // error to map.
    if (hr < 0 || !m_pip) throw orv::IsisErrorFromHresult(hr < 0 ? hr : E_FAIL, isis::kLibraryLoadFailed);
    LogTrace("CBlockIPProcess::create_image_process() end");
}

// Needs a non-null m_pip, which the callers have made sure of. The modules are dealt with before
// UnInit, while those the processing brought in are still loaded.
void CBlockIPProcess::uninit_image_process() {
    KeepModulesLoadedSince(m_modules_before);
    m_pip->UnInit();
}

// The order follows dependence: first the processor, then the library that made it. The scan
// information goes as well; after that get_information sees no back-side request.
void CBlockIPProcess::delete_image_process() {
    LogTrace("CBlockIPProcess::delete_image_process() start");
    if (m_pip) KeepModulesLoadedSince(m_modules_before);
    m_pip.reset();
    m_ipdll.reset();
    m_psinfo.reset();
    LogTrace("CBlockIPProcess::delete_image_process() end");
}

// The message goes on before the library is loaded, so if create_image_process throws, the batch
// start is already sent and no longer owned here.
void CBlockIPProcess::OnBatchStart(COrvMsg* message) {
    LogTrace("CBlockIPProcess::OnBatchStart() start");
    ThroughQueue(message);
    create_image_process();
    LogTrace("CBlockIPProcess::OnBatchStart() end");
}

int CBlockIPProcess::make_store() {
    CAlmanacDll dll;
    const int32_t hr = dll.load();
    if (hr < 0) {
        LogError("dll.load() error 0x%x", static_cast<unsigned>(hr));
        return orv::IsisErrorFromHresult(hr, isis::kBadArgument);
    }
    m_store.reset();
    const HRESULT made = dll.CreateInformationStore(m_store.put());
    if (FAILED(made) || !m_store) {
        LogError("dll.CreateInformationStore() error 0x%x", static_cast<unsigned>(made));
        m_store.reset();
        return orv::IsisErrorFromHresult(FAILED(made) ? made : E_FAIL, isis::kBadArgument);
    }
    return 0;
}

void CBlockIPProcess::OnImageStart(COrvMsg* message) {
    LogTrace("CBlockIPProcess::OnImageStart() start");
    m_error_seen = 0;
    // Passed on before Init, so that an Init error comes behind the page's start message.
    ThroughQueue(message);
    const int result = m_pip ? m_pip->Init(m_psinfo.get()) : isis::kBadArgument;
    if (result != 0) {
        LogError("m_pip->Init(m_pDriver, m_psinfo) error %d", result);
        push_error(result);
    }
    // Only for the cancel (the banded JPEG step's siskin): without a store
    // the page still goes, its tools bounded by their own wait.
    if (make_store() != 0) LogError("the bands' steps get no cancel");
    LogTrace("CBlockIPProcess::OnImageStart() end");
}

// The band is taken out of the message before the message is deleted. execute gets its address and
// may clear the pointer on taking it over; whatever is still there afterwards is released here.
// Code 0 without a result is no error: the processor may hold lines back until OnImageDone
// collects them.
void CBlockIPProcess::OnImageData(COrvMsg* message) {
    LogTrace("CBlockIPProcess::OnImageData() start");
    orv::IOrvImage* block = static_cast<COrvImgMsg*>(message)->take_image();
    delete message;
    if (!m_pip) {
        if (block) block->Release();
        push_error(isis::kBadArgument);
        return;
    }
    orv::IOrvImage* result = nullptr;
    int code = 0;
    {
        // The inner braces end the loan as soon as execute returns, before anything is pushed.
        const CCancelLoan cancel(m_store.get(), m_pDriver);
        code = m_pip->execute(&block, &result, m_store.get());
    }
    if (block) block->Release();  // not taken over after all
    if (code != 0) {
        if (result) result->Release();
        push_error(code);
    } else if (result) {
        push_img(result);
    }
    LogTrace("CBlockIPProcess::OnImageData() end");
}

// execute_last is repeated until it gives no image, as a page may leave several behind. With two
// images held back it runs three times: two pushes, then a null that ends the loop. An error ends
// the loop too, and the processor is still uninitialised afterwards.
void CBlockIPProcess::OnImageDone(COrvMsg* message) {
    LogTrace("CBlockIPProcess::OnImageDone() start");
    delete message;
    if (m_pip) {
        for (;;) {
            orv::IOrvImage* image = nullptr;
            int code = 0;
            {
                // The banded JPEG step's siskin runs here, at the page's end.
                const CCancelLoan cancel(m_store.get(), m_pDriver);
                code = m_pip->execute_last(&image, m_store.get());
            }
            if (code != 0) {
                if (image) image->Release();
                push_error(code);
                break;
            }
            if (image == nullptr) break;
            push_img(image);
        }
        uninit_image_process();
    }
    m_store.reset();
    // Sent after an error or without a processor as well, so the page is closed downstream. The
    // incoming end message was deleted instead of forwarded because the last images must go ahead
    // of the end.
    push_image_end();
    LogTrace("CBlockIPProcess::OnImageDone() end");
}

void CBlockIPProcess::OnBatchDone(COrvMsg* message) {
    LogTrace("CBlockIPProcess::OnBatchDone() start");
    // Releases processor and library before the batch end is passed on.
    delete_image_process();
    ThroughQueue(message);
    LogTrace("CBlockIPProcess::OnBatchDone() end");
}

// ---- page mode ----

CPageIPProcess::~CPageIPProcess() = default;

// The start message is not forwarded; the OnImageDone paths send their own when they have
// something to deliver. A missing store is an error here, unlike in block mode, because the back
// image goes into it and push_information sends it on.
void CPageIPProcess::OnImageStart(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnImageStart() start");
    delete message;
    if (const int result = make_store(); result != 0) {
        push_error(result);
        return;
    }
    LogTrace("CPageIPProcess::OnImageStart() end");
}

// Only keeps the page for OnImageDone; a second image before the end message replaces the first.
void CPageIPProcess::OnImageData(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnImageData() start");
    m_image.reset(static_cast<COrvImgMsg*>(message)->take_image());
    delete message;
    LogTrace("CPageIPProcess::OnImageData() end");
}

void CPageIPProcess::OnImageDataOutprocess(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnImageDataOutprocess() start");
    m_images.reset(static_cast<COrvImgsMsg*>(message)->take_images());
    delete message;
    LogTrace("CPageIPProcess::OnImageDataOutprocess() end");
}

// Each path looks only at its own member, m_image or m_images, so m_outprocess must agree with the
// kind of data message sent before; otherwise the path finds nothing and pushes an error.
void CPageIPProcess::OnImageDone(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnImageDone() start");
    delete message;
    if (m_outprocess) OnImageDone_Outprocess();
    else OnImageDone_Inprocess();
    LogTrace("CPageIPProcess::OnImageDone() end");
}

// Swallowed like its matching end, since OnImageDone sends its own pair around the store.
void CPageIPProcess::OnInformationStart(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnInformationStart() start");
    delete message;
    LogTrace("CPageIPProcess::OnInformationStart() end");
}

void CPageIPProcess::OnInformationDone(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnInformationDone() start");
    delete message;
    LogTrace("CPageIPProcess::OnInformationDone() end");
}

void CPageIPProcess::OnPointer(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnPointer() start");
    if (static_cast<COrvTagPtrMsg*>(message)->get_kind() == kPointerBackImage) OnBackImage(message);
    else delete message;
    LogTrace("CPageIPProcess::OnPointer() end");
}

// The reference lifted from the message is held by a local, so the message can be deleted at once;
// QueryInterface gives m_back its own reference. A null pointer becomes E_POINTER and is reported
// like a failed query.
void CPageIPProcess::OnBackImage(COrvMsg* message) {
    LogTrace("CPageIPProcess::OnBackImage() start");
    ComRef<IUnknown> taken(static_cast<COrvTagPtrMsg*>(message)->take_pointer());
    delete message;
    m_back.reset();
    const HRESULT hr =
        taken ? taken->QueryInterface(orv::IID_IOrvImage, reinterpret_cast<void**>(m_back.put())) : E_POINTER;
    if (FAILED(hr)) push_error(orv::IsisErrorFromHresult(hr, isis::kBadArgument));
    LogTrace("CPageIPProcess::OnBackImage() end");
}

// Pops the stage's input from within the handling of the image end until the back image turns up.
// Each message is dispatched as usual, so OnPointer and OnBackImage fill m_back, and the loop only
// checks the members after each dispatch. It ends with 0, the store's error, an error seen on the
// way, or kNoPage when the batch ends first.
int CPageIPProcess::get_backscan_image() {
    LogTrace("CPageIPProcess::get_backscan_image() start");
    for (;;) {
        COrvMsg* message = pop();
        if (message == nullptr || message->get_type() == kMsgBatchEnd) {
            // The error goes ahead of the batch end: behind it, no stage would
            // ever read it and the next page's drain would wait for ever.
            LogError("error %s %d", kSourceName, kLineNoBack);
            push_error(isis::kNoPage);
            // Tells the OnImageDone paths that the error is already out, so they do not push a
            // second one.
            m_error_pushed = true;
            if (message) dispatch(message);
            // The batch end was consumed in this nested loop, so the flag has to record it.
            m_batch_done = 1;
            return isis::kNoPage;
        }
        dispatch(message);
        if (m_back) {
            LogTrace("succeeded to get backimage!!!");
            const int result = m_store ? m_store->set_information(orv::INFO_BACK_IMAGE, m_back.get())
                                       : isis::kBadArgument;
            m_back.reset();
            if (result != 0) {
                LogError("error %d %s %d", result, kSourceName, kLineStoreBack);
                return result;
            }
            LogTrace("CPageIPProcess::get_backscan_image() end");
            return 0;
        }
        if (m_error_seen) {
            LogError("error %d %s %d", m_error_code, kSourceName, kLineBackError);
            return m_error_code;
        }
    }
}

// Waits for the back side only when the scan information has AV_REMOVE_LAMP set; without scan
// information it returns 0 at once.
int CPageIPProcess::get_information() {
    LogTrace("CPageIPProcess::get_information() start");
    if (m_psinfo && m_psinfo->get_value(orv::ALMANAC_APP, orv::AV_REMOVE_LAMP) != 0) {
        const int result = get_backscan_image();
        if (result != 0) return result;
    }
    LogTrace("CPageIPProcess::get_information() end");
    return 0;
}

void CPageIPProcess::push_information() {
    LogTrace("CPageIPProcess::push_information() start");
    // release() gives the store away with the message and leaves m_store null, so the next page
    // needs make_store again.
    push_ptr(kPointerInformationStore, m_store.release());
    LogTrace("CPageIPProcess::push_information() end");
}

// Until execute has succeeded nothing but an error is pushed, so a failed page sends neither image
// start nor end. Init comes after the back image is in, and the returns behind a successful Init
// all go through uninit_image_process.
void CPageIPProcess::OnImageDone_Inprocess() {
    LogTrace("CPageIPProcess::OnImageDone_Inprocess() start");
    if (!m_image) {
        LogError("error %s %d", kSourceName, kLineNoPageImage);
        push_error(isis::kBadArgument);
        return;
    }
    m_error_pushed = false;
    int result = get_information();
    if (result != 0) {
        LogError("get_information error %d", result);
        if (!m_error_pushed) push_error(result);
        return;
    }
    result = m_pip ? m_pip->Init(m_psinfo.get()) : isis::kBadArgument;
    if (result != 0) {
        LogError("m_pip->Init(m_pDriver, m_psinfo) error %d", result);
        push_error(result);
        return;
    }
    orv::IOrvImage* in = m_image.release();
    orv::IOrvImage* out = nullptr;
    {
        // A step that falls back to a tool (pipit, tumbler) ends it at the cancel.
        const CCancelLoan cancel(m_store.get(), m_pDriver);
        result = m_pip->execute(&in, &out, m_store.get());
    }
    if (in) in->Release();
    if (result != 0) {
        LogError("m_ip->execute(&pIn, &pOut) error %d", result);
        if (out) out->Release();
        push_error(result);
        uninit_image_process();
        return;
    }
    push_image_start();
    push_img(out);
    push_image_end();
    push_information_start();
    push_information();
    push_information_end();
    uninit_image_process();
    LogTrace("CPageIPProcess::OnImageDone_Inprocess() end");
}

// Differs from the in-process path in what a failure sends: once OutprocessExecute has run, the
// image start, image end and information messages go out even if it failed, with the error between
// them. Codes from loading and from OutprocessExecute reach only the log; the message carries
// kOutOfMemory.
void CPageIPProcess::OnImageDone_Outprocess() {
    LogTrace("CPageIPProcess::OnImageDone_Outprocess() start");
    if (!m_images) {
        LogError("error %s %d", kSourceName, kLineNoList);
        push_error(isis::kOutOfMemory);
        return;
    }
    if (m_images->get_count() <= 0) {
        LogError("error %s %d", kSourceName, kLineEmptyList);
        m_images.reset();
        push_error(isis::kOutOfMemory);
        return;
    }
    m_error_pushed = false;
    const int information = get_information();
    if (information != 0) {
        LogError("get_information error %d", information);
        if (!m_error_pushed) push_error(isis::kOutOfMemory);
        m_images.reset();
        return;
    }
    // Loaded for this page alone; m_pip and its Init play no part in this path.
    COrvRetouchDll ipdll;
    const int32_t hr = ipdll.load();
    if (hr < 0) {
        LogError("ipdll.load() error 0x%x", static_cast<unsigned>(hr));
        m_images.reset();
        push_error(isis::kOutOfMemory);
        return;
    }
    orv::IOrvEnumImage* in = m_images.release();
    ComRef<orv::IOrvEnumImage> out;
    int result = 0;
    {
        const CCancelLoan cancel(m_store.get(), m_pDriver);
        result = ipdll.OutprocessExecute(&in, out.put(), m_psinfo.get(), m_store.get());
    }
    if (in) in->Release();
    if (result != 0) LogError("m_ip->execute(&pIn, &pOut) error %d", result);
    push_image_start();
    const int32_t count = out ? out->get_count() : 0;
    // A failed run may still have returned images: with an error and a count of 2, one error is
    // pushed and then both images.
    if (result != 0 || count <= 0) push_error(isis::kOutOfMemory);
    for (int32_t i = 0; i < count; ++i) {
        orv::IOrvImage* image = nullptr;
        if (FAILED(out->get_image(i, &image)) || image == nullptr) {
            push_error(isis::kOutOfMemory);
            // One image that cannot be fetched costs only its own place: if the second of three
            // fails, the output is image, error, image.
            continue;
        }
        push_img(image);
    }
    out.reset();
    push_image_end();
    push_information_start();
    push_information();
    push_information_end();
    LogTrace("CPageIPProcess::OnImageDone_Outprocess() end");
}

}  // namespace glassbed
