/*
 * Turns the messages of the input queue into one page at a time for the driver. forward_tags()
 * pulls messages until the image list is complete and writes the page's tags, has_next() and
 * next() then hand out its bytes, and reason_of_no_next() frees the list and tells why they ended.
 * backward_tags() comes last: it clears the error state and waits for the information store when
 * barcodes are on. The message handlers run while these calls pull, and report back through m_img,
 * m_store and the error fields.
 */
#include "DriverProcess.h"

#include <windows.h>

#include <new>

#include "FlatbedSettings.h"
#include "InfoLog.h"
#include "PageHolding.h"
#include "TagWriters.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

using orv::LogError;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

constexpr const char* kTwainBridgeModule = "twpix32.dll";

}  // namespace

// Reason 1 wins when both hold. Reasons 1 and 2 lead get_images() to the same list class and
// differ only in the trace; 0 selects the plain list.
int SpoolReason(orv::IOrvAlmanac* scanInformation) {
    if (GetModuleHandleA(kTwainBridgeModule) != nullptr && IsLargeColourPage(scanInformation)) return 1;
    if (LowMemoryMode()) return 2;
    return 0;
}

CDriverProcess::CDriverProcess(CMsgOrvQueue* input, IUnknown* driver, orv::IOrvAlmanac* scanInformation)
    : COrvProcess(input, nullptr),
      m_driver(ComRef<orv::IOrvSDKDriverC2>::query(driver, orv::IID_IOrvSDKDriverC2)),
      m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)) {}

CDriverProcess::~CDriverProcess() {
    m_store.reset();
    m_img.reset();
    m_psinfo.reset();
    m_driver.reset();
}

// The last code wins. Both fields stay set until backward_tags(), so that call has to come between
// pages: a kEndOfZone left over would make the next get_images() return it while the new page is
// still arriving.
void CDriverProcess::set_error(int code) {
    m_error_code = code;
    m_error_seen = 1;
}

void CDriverProcess::pull() {
    if (step() == kMsgBatchEnd) m_batch_done = 1;
}

int CDriverProcess::get_images() {
    LogTrace("CDriverProcess::get_images() start");
    IPieceImageList* list = nullptr;
    switch (SpoolReason(m_psinfo.get())) {
    case 1:
        LogTrace("create CPieceImageListFor1200dpi(1)");
        list = new (std::nothrow) CPieceImageListFor1200dpi();
        break;
    case 2:
        LogTrace("create CPieceImageListFor1200dpi(2)");
        list = new (std::nothrow) CPieceImageListFor1200dpi();
        break;
    default:
        LogTrace("create CPieceImageList");
        list = new (std::nothrow) CPieceImageList();
        break;
    }
    if (list == nullptr) return isis::kOutOfMemory;
    m_img.reset(list);
    pull();
    while (!m_img->is_done()) {
        // Checked before the batch end, so a failed add() or done() is reported by its own code
        // and not as kNoPage.
        if (m_error_seen) return m_error_code;
        if (m_batch_done) {
            set_error(isis::kNoPage);
            return isis::kNoPage;
        }
        pull();
    }
    m_bytes_left = m_img->get_total_size();
    m_read_failed = false;
    if (m_bytes_left < 0) {
        // More than a 32-bit count of bytes: the page cannot be handed out.
        m_bytes_left = 0;
        m_read_failed = true;
        set_error(isis::kOutOfMemory);
        return isis::kOutOfMemory;
    }
    LogTrace("CDriverProcess::get_images() end");
    return 0;
}

// The whole page has to be in before a tag is written, since the tags are drawn from the finished
// image as well as the scan information. The list is kept for next().
int CDriverProcess::forward_tags() {
    LogTrace("CDriverProcess::forward_tags() start");
    const int result = get_images();
    if (result != 0) return result;
    ComRef<orv::IOrvImage> image;
    const HRESULT hr = m_img->QueryInterface(orv::IID_IOrvImage, reinterpret_cast<void**>(image.put()));
    if (FAILED(hr)) return orv::IsisErrorFromHresult(hr, isis::kBadArgument);
    const int written = WriteForwardTags(m_driver.get(), m_psinfo.get(), image.get());
    if (written == 0) LogTrace("CDriverProcess::forward_tags() end");
    return written;
}

// More than a question: at the end of the page it also stores the code that reason_of_no_next()
// will answer.
BOOL CDriverProcess::has_next() {
    LogTrace("CDriverProcess::has_next() start");
    LogTrace("CDriverProcess::has_next() end");
    if (m_bytes_left > 0) return TRUE;
    // A page cut short keeps the error that cut it.
    if (!m_read_failed) set_error(isis::kEndOfZone);
    return FALSE;
}

// The length goes in as the piece's room and comes back as the bytes read. With pieces of 4096, a
// page of 10000 bytes would go out as 4096, 4096 and 1808, after which has_next() is false. The
// piece belongs to the caller.
CImgPiece* CDriverProcess::next() {
    LogTrace("CDriverProcess::next() start");
    if (!m_img) return nullptr;
    auto* piece = new (std::nothrow) CPageImgPieceFromProcess();
    if (piece == nullptr) return nullptr;
    int32_t length = piece->get_size();
    m_img->read_bytes(piece->buffer(), &length);
    if (length <= 0 && m_bytes_left > 0) {
        // Nothing more to read while bytes remain (a short spool file): the
        // page ends with an error instead of empty pieces for ever.
        LogError("read_bytes gave nothing, %d bytes left", m_bytes_left);
        delete piece;
        // Zero bytes left makes has_next() answer FALSE, and m_read_failed stops it from replacing
        // kOutOfMemory with kEndOfZone.
        m_bytes_left = 0;
        m_read_failed = true;
        set_error(isis::kOutOfMemory);
        return nullptr;
    }
    piece->set_size(length);
    m_bytes_left -= length;
    LogTrace("CDriverProcess::next() end");
    return piece;
}

int CDriverProcess::reason_of_no_next() {
    LogTrace("CDriverProcess::reason_of_no_next() start");
    m_img.reset();
    LogTrace("CDriverProcess::reason_of_no_next() end");
    return m_error_code;
}

int CDriverProcess::backward_tags() {
    LogTrace("CDriverProcess::backward_tags() start");
    // A page that ended well still carries kEndOfZone. Left in place, it would make
    // get_information_store() give up after its first pull.
    m_error_code = 0;
    m_error_seen = 0;
    const int result = put_barcode_information();
    if (result != 0) return result;
    LogTrace("CDriverProcess::put_lastpage_side_information() start");
    if (!m_driver) return isis::kBadArgument;
    const int put = PutLastPageSide(m_driver.get());
    LogTrace("CDriverProcess::put_lastpage_side_information() end");
    if (put != 0) return put;
    LogTrace("CDriverProcess::backward_tags() end");
    return 0;
}

int CDriverProcess::put_barcode_information() {
    LogTrace("CDriverProcess::put_barcode_information() start");
    if (m_psinfo->get_value(orv::ALMANAC_APP, orv::AV_BARCODE) == 0) {
        LogTrace("CDriverProcess::put_barcode_information() (OFF) end");
        return 0;
    }
    LogTrace("CDriverProcess::get_barcode_information() start");
    int result = get_information_store();
    LogTrace("CDriverProcess::get_barcode_information() (ON) end");
    if (result != 0) return result;
    if (!m_store) return isis::kBadArgument;
    ComRef<orv::IOrvBarcodeResult> barcodes;
    result = GetBarcodeResult(m_store.get(), barcodes.put());
    if (result != 0) return result;
    if (!m_driver) return isis::kBadArgument;
    PutBarcodeTags(m_driver.get(), m_psinfo.get(), barcodes.get());
    LogTrace("CDriverProcess::put_barcode_information() (ON) end");
    return 0;
}

int CDriverProcess::get_information_store() {
    LogTrace("CDriverProcess::get_information_store() start");
    // Passed at once when the store has already come; otherwise the pulls go on until OnPointer()
    // sets m_store, an error is seen or the batch ends.
    while (!m_store) {
        // A page already ended brings nothing more: do not wait on queue B.
        if (!m_batch_done) pull();
        if (m_error_seen) return m_error_code;
        if (m_batch_done && !m_store) {
            set_error(isis::kNoPage);
            return isis::kNoPage;
        }
    }
    LogTrace("CDriverProcess::get_information_store() (ON) end");
    return 0;
}

// The caller gets a reference of its own and must release it; on failure the out pointer is left
// as it was.
int CDriverProcess::get_store(orv::IOrvInformationStore** out) {
    if (out == nullptr) return isis::kBadArgument;
    const int result = get_information_store();
    if (result != 0) return result;
    if (!m_store) return isis::kOutOfMemory;
    *out = m_store.get();
    (*out)->AddRef();
    return 0;
}

void CDriverProcess::OnImageStart(COrvMsg* message) {
    ThroughQueue(message);
    if (m_img) m_img->clear();
    m_store.reset();
}

void CDriverProcess::OnImageData(COrvMsg* message) {
    // Taken before ThroughQueue(), after which the message is no longer used. The image then has
    // to be passed to add() or released here.
    orv::IOrvImage* image = static_cast<COrvImgMsg*>(message)->take_image();
    ThroughQueue(message);
    if (!m_img) {
        if (image) image->Release();
        return;
    }
    const int result = m_img->add(image);
    if (result != 0) {
        LogError("m_img->add() %d", result);
        set_error(result);
    }
}

void CDriverProcess::OnImageDone(COrvMsg* message) {
    ThroughQueue(message);
    if (m_img) {
        const int result = m_img->done();
        if (result != 0) {
            LogError("m_img->done() %d", result);
            set_error(result);
        }
    }
    // Drops a store that came before the page was complete, so the wait in get_information_store()
    // ends only with one sent after this message.
    m_store.reset();
}

void CDriverProcess::OnPointer(COrvMsg* message) {
    LogTrace("CDriverProcess::OnPointer() start");
    auto* pointer = static_cast<COrvTagPtrMsg*>(message);
    if (pointer->get_kind() == kPointerInformationStore) {
        LogTrace("CDriverProcess::OnInformationStore() start");
        ComRef<IUnknown> taken(pointer->take_pointer());
        delete message;
        // Emptied first: if the query fails, no earlier store is left to be mistaken for this
        // page's.
        m_store.reset();
        // Kept as the store itself, so that its calls reach the right interface.
        orv::IOrvInformationStore* kept = nullptr;
        const HRESULT hr =
            taken ? taken->QueryInterface(orv::IID_IOrvInformationStore, reinterpret_cast<void**>(&kept)) : E_POINTER;
        if (FAILED(hr)) {
            LogError("error 0x%x", static_cast<unsigned>(hr));
        } else {
            m_store.reset(kept);
            LogTrace("CDriverProcess::OnInformationStore() end");
        }
    } else {
        LogTrace("delete");
        delete message;
    }
    LogTrace("CDriverProcess::OnPointer() end");
}

}  // namespace glassbed
