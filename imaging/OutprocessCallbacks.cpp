/*
 * Serves the requests of another process, sparrow, over a pipe from a thread of its own. start
 * opens the pipe and the thread, expect_peer names the one process that will be served, and serve
 * then answers request after request until a read, a write or a handler fails. Questions about the
 * settings are answered at once; images, barcodes and the orientation go through handle, which
 * fills m_result and the store. m_result has no lock, so end has to come before take_result.
 * m_failure and m_refusal keep the codes of an exchange that broke.
 */
#include "OutprocessCallbacks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <new>
#include <vector>

#include "BarcodeResult.h"
#include "EnumImage.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "JpegImg.h"
#include "LongData.h"
#include "OriginalImageStore.h"
#include "PipeProtocol.h"
#include "SpooledPage.h"
#include "orv/EntryGuard.h"
#include "TempFiles.h"
#include "orv/IsisErrors.h"
#include "orv/OrvOriginalImageStore.h"

namespace orv {

namespace {

constexpr const char* kSource = "outprocess_execute";

void PipeLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogAtV(kLogError, format, args);
    va_end(args);
}

// A fault while serving (no memory for an answer) ends the exchange as a
// refusal of the page, never the application.
DWORD WINAPI ServeCallbacks(LPVOID server) {
    auto* self = static_cast<CallbackServer*>(server);
    return GuardEntry(
        [self]() -> DWORD {
            self->serve();
            return 0;
        },
        [self](EntryFault fault) -> DWORD {
            self->abandon(fault == EntryFault::kNoMemory ? E_OUTOFMEMORY : E_FAIL);
            return 1;
        });
}

template <typename T>
void ReleaseRef(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// The result images as they arrive: one JPEG image; or one image per band,
// except that a raw page larger than one spooled band goes to a spool file
// piece by piece: the page is out of process so that this process does not
// hold it whole.
class ResultList final : public toolpipe::ResultSink {
public:
    // Releases what take() did not hand out, so a result that breaks off half way leaves nothing
    // behind.
    ~ResultList() override {
        ReleaseRef(list);
        ReleaseRef(spool);
    }
    // Returns the memory the JPEG stream is to be read into. The buffer is freed here only while
    // no image exists; after set_stream it belongs with the image. A list already made stays in
    // the member for the destructor.
    uint8_t* jpeg_buffer(const toolpipe::PipeImageHeader& h) override {
        auto* images = new (std::nothrow) CEnumImage;
        list = images;
        uint8_t* stream = static_cast<uint8_t*>(std::malloc(size_t(h.data_size)));
        CJpegImg* image = list && stream ? new (std::nothrow) CJpegImg(h.width, h.length, h.sync, h.xres, h.yres) : nullptr;
        if (!image) {
            std::free(stream);
            LogError("no memory %s %d", kSource, __LINE__);
            return nullptr;
        }
        image->set_samples(h.spp, h.bps);
        image->set_stream(stream, h.data_size);
        if (FAILED(images->add(image))) return nullptr;
        return stream;
    }
    // A small result is read in one piece. A larger one is cut into as many whole lines as fit
    // kBandBytes, but at least one, so that a line longer than that still makes progress. With
    // lines a tenth of kBandBytes long and 25 left, the pieces are 10, 10 and 5 lines.
    int32_t piece_lines(const toolpipe::PipeImageHeader& h, int32_t left) override {
        if (toolpipe::HeaderLineBytes(h) <= uint32_t(CSpooledPage::kBandBytes)) return left;
        return std::min(left, std::max<int32_t>(1, CSpooledPage::kBandBytes / h.sync));
    }
    uint8_t* band_buffer(const toolpipe::PipeImageHeader& h, int32_t lines) override {
        // This is the same test as in piece_lines: both must pick the same route for a header, or
        // the piece sizes would not suit the buffer.
        if (toolpipe::HeaderLineBytes(h) > uint32_t(CSpooledPage::kBandBytes)) return spool_buffer(h, lines);
        if (!list) list = new (std::nothrow) CEnumImage;
        ImageInfo info = band_info(h, lines);
        CImg* band = list ? create_image(info) : nullptr;
        if (!band) {
            LogError("no memory %s %d", kSource, __LINE__);
            return nullptr;
        }
        // The pointer is fetched before add, and the band is not touched through this variable
        // afterwards.
        uint8_t* data = band->get_data();
        if (FAILED(static_cast<CEnumImage*>(list)->add(band))) return nullptr;
        return data;
    }
    // Bands and JPEG data are read straight into their images, so there is work only for a spooled
    // page. `spooled` is the line at which the piece starts, which is why it moves on after the
    // write.
    int32_t piece_filled(int32_t lines) override {
        if (!spool) return 0;
        const HRESULT hr = spool->write_lines(spooled, piece.data(), lines);
        spooled += lines;
        if (FAILED(hr)) LogError("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    // The list, once the whole result is read.
    IOrvEnumImage* take() {
        // The reference goes to the caller, and the member is nulled so that the destructor does
        // not release it as well.
        IOrvEnumImage* taken = spool ? static_cast<IOrvEnumImage*>(spool) : list;
        if (spool) spool = nullptr;
        else list = nullptr;
        return taken;
    }

private:
    static ImageInfo band_info(const toolpipe::PipeImageHeader& h, int32_t lines) {
        ImageInfo info;
        info.width = h.width;
        info.length = lines;
        info.sync = h.sync;
        info.xres = h.xres;
        info.yres = h.yres;
        info.bpp = toolpipe::HeaderBitsPerPixel(h);
        info.color_layout = h.color_layout;
        return info;
    }
    uint8_t* spool_buffer(const toolpipe::PipeImageHeader& h, int32_t lines) {
        if (!spool) {
            // The spool is made once, at the first piece, for the full length of the page and not
            // for the lines of this piece.
            if (HRESULT hr = CSpooledPage::create(band_info(h, h.length), &spool); FAILED(hr)) {
                LogError("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
                return nullptr;
            }
        }
        try {
            // One buffer serves all pieces, so the pointer returned holds only until the next
            // call; piece_filled must have written the lines by then.
            piece.resize(size_t(lines) * size_t(h.sync));
        } catch (const std::bad_alloc&) {
            LogError("no memory %s %d", kSource, __LINE__);
            return nullptr;
        }
        return piece.data();
    }

    IOrvEnumImage* list = nullptr;
    CSpooledPage* spool = nullptr;
    std::vector<uint8_t> piece;
    int32_t spooled = 0;
};

}  // namespace

// The caller's reference on source passes to this object, which releases it after sending or in
// the destructor. info and store are only borrowed and must outlive the thread.
CallbackServer::CallbackServer(IOrvAlmanac* info, IOrvInformationStore* store, IOrvEnumImage* source)
    : m_info(info), m_store(store), m_source(source), m_pipe(PipeLog) {}

CallbackServer::~CallbackServer() {
    // The thread uses the source, the result and both events, so it has to be gone before they are
    // released.
    end(true);
    ReleaseRef(m_source);
    ReleaseRef(m_result);
    if (m_stop) CloseHandle(m_stop);
    if (m_peerKnown) CloseHandle(m_peerKnown);
}

int32_t CallbackServer::start(DWORD clientProcessId) {
    // Both events are manual-reset: once set they stay set, so every later wait on them sees them,
    // including each new round in connect_peer.
    m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_peerKnown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_stop || !m_peerKnown) return LastErrorAsHresult();
    if (int32_t r = m_pipe.create(clientProcessId, true); r != 0) return r;
    m_pipe.set_stop(m_stop);
    m_pipe.set_transfer_limit(ToolWaitMs());
    m_thread = CreateThread(nullptr, 0, ServeCallbacks, this, 0, nullptr);
    if (!m_thread) {
        // The error code is read before close(), which could change the thread's last error.
        const int32_t r = LastErrorAsHresult();
        m_pipe.close();
        return r;
    }
    return 0;
}

void CallbackServer::expect_peer(DWORD processId) {
    // The id is stored before the event is set, so that the thread finds it when it wakes.
    InterlockedExchange(&m_peer, LONG(processId));
    SetEvent(m_peerKnown);
}

// With release set, the stop event cuts the thread's waits short; without it the exchange may run
// to its own end. Either way the call returns only after the thread has finished. A second call
// finds no thread and just closes the pipe.
void CallbackServer::end(bool release) {
    if (m_thread) {
        if (release && m_stop) SetEvent(m_stop);
        WaitForSingleObject(m_thread, INFINITE);  // every wait of the thread is bounded or released
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    m_pipe.close();
}

void CallbackServer::abandon(int32_t code) {
    LogError("error 0x%x %s %d", unsigned(code), kSource, __LINE__);
    // Codes recorded earlier are kept, since they are closer to the cause than the fault that
    // ended the thread.
    if (m_failure == 0) m_failure = code;
    if (m_refusal == 0) m_refusal = code;
    // sparrow blocked in a transfer learns at once that the exchange is over.
    m_pipe.disconnect();
    m_pipe.close();
}

// Hands over the reference, so a second call returns null.
IOrvEnumImage* CallbackServer::take_result() {
    IOrvEnumImage* result = m_result;
    m_result = nullptr;
    return result;
}

// Waits for the expected process, with one deadline for all tries, so that strangers connecting
// again and again cannot extend it.
bool CallbackServer::connect_peer() {
    const DWORD deadline = GetTickCount() + kCallbackConnectWaitMs;
    for (;;) {
        const DWORD now = GetTickCount();
        // The signed difference survives the wrap of the tick count: with now at 0xFFFFFFFB and
        // the deadline at 5 it is 10, so 10 ms are left.
        const DWORD left = int32_t(deadline - now) > 0 ? deadline - now : 0;
        if (m_pipe.connect(left, m_stop) != 0) return false;
        // A process can connect before expect_peer has been called, so its id is compared only
        // once the expected one is known. A stop or the end of the time gives up.
        HANDLE waits[2] = {m_peerKnown, m_stop};
        if (WaitForMultipleObjects(2, waits, FALSE, left) != WAIT_OBJECT_0) return false;
        const DWORD peer = m_pipe.peer_process();
        if (peer != 0 && peer == DWORD(m_peer)) return true;
        // Another process came first: it is not served, and sparrow may still come.
        LogError("error %d %s %d", int(peer), kSource, __LINE__);
        m_pipe.disconnect();
    }
}

namespace {

// Requests whose data comes from sparrow: a handler that fails on them has
// left the pipe out of step, and sparrow may still be writing.
bool ReadsFromSparrow(int32_t type) {
    using namespace toolpipe;
    return type == kRequestResultImage || type == kRequestBarcodes || type == kRequestOriginalImage ||
           type == kRequestOrientationFound;
}

}  // namespace

void CallbackServer::serve() {
    if (!connect_peer()) {
        m_pipe.disconnect();
        return;
    }
    for (;;) {
        toolpipe::PipeRequest request;
        // A failed read ends the loop without setting a failure; this is also how the exchange
        // ends when the other side has closed the pipe.
        if (m_pipe.read(&request, sizeof request) != 0) break;
        if (request.type >= toolpipe::kRequestXres && request.type <= toolpipe::kRequestString) {
            if (!answer_question(request)) break;
            continue;
        }
        const int32_t result = handle(request);
        // Unlike abandon, this keeps the latest code. Only negative results count as failures; a
        // positive one is sent back and the loop goes on.
        if (result < 0) m_failure = result;
        // An answer to a sparrow that is still writing would wait for good:
        // the closed pipe tells it instead.
        if (result < 0 && ReadsFromSparrow(request.type)) {
            m_refusal = result;
            break;
        }
        // A negative result is still sent to sparrow, as the loop ends only after the write.
        if (toolpipe::WriteInt(m_pipe, result) != 0 || result < 0) break;
    }
    // sparrow blocked in a transfer learns at once that the exchange is over.
    m_pipe.disconnect();
    m_pipe.close();
}

int32_t CallbackServer::value_of(const toolpipe::PipeRequest& r) {
    using namespace toolpipe;
    const uint8_t mud = uint8_t(r.flag);
    switch (r.type) {
    case kRequestXres: return m_info->get_xres(r.side);
    case kRequestYres: return m_info->get_yres(r.side);
    case kRequestLeft: return m_info->get_left(r.side, mud);
    case kRequestTop: return m_info->get_top(r.side, mud);
    case kRequestWidth: return m_info->get_width(r.side, mud);
    case kRequestLength: return m_info->get_length(r.side, mud);
    case kRequestSpp: return m_info->get_spp(r.side);
    case kRequestBps: return m_info->get_bps(r.side);
    case kRequestBpp: return m_info->get_bpp(r.side);
    case kRequestBrightness: return m_info->get_brightness(r.side);
    case kRequestContrast: return m_info->get_contrast(r.side);
    case kRequestUnit: return m_info->get_unit();
    // Of the types answer_question passes in, only kRequestValue gets here, and it alone uses the
    // key.
    default: return m_info->get_value(r.side, r.key);
    }
}

bool CallbackServer::answer_question(const toolpipe::PipeRequest& r) {
    using namespace toolpipe;
    // The answer and the result in one write: the pipeline asks hundreds of
    // these while it is built, and each write is a round trip.
    if (r.type >= kRequestXres && r.type <= kRequestValue) {
        // The second number is the result, 0 for success, which serve writes separately for the
        // other requests.
        const int32_t answer[2] = {value_of(r), 0};
        return m_pipe.write(answer, sizeof answer) == 0;
    }
    // The array starts zeroed, and the four bytes after the string part go out as the result 0.
    uint8_t answer[kStringAnswerBytes + sizeof(int32_t)] = {};
    StringAnswer(r.key, m_info->get_string(r.side, r.key), answer);
    return m_pipe.write(answer, sizeof answer) == 0;
}

int32_t CallbackServer::handle(const toolpipe::PipeRequest& r) {
    using namespace toolpipe;
    switch (r.type) {
    case kRequestResultImage: return receive_result();
    case kRequestSourceImage: return send_source();
    case kRequestBackImage: return send_back_image();
    case kRequestBarcodes: return receive_barcodes();
    case kRequestOriginalImage: return receive_original();
    case kRequestOrientationWanted: return send_orientation();
    case kRequestOrientationFound: return receive_orientation();
    // An unknown type is answered with 0 and does not end the exchange.
    default: return 0;
    }
}

int32_t CallbackServer::receive_result() {
    ResultList sink;
    toolpipe::PipeImageHeader header;
    const int32_t r = toolpipe::ReadResultImage(m_pipe, sink, &header);
    if (r != 0) {
        LogError("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
        return r;
    }
    IOrvEnumImage* list = sink.take();
    // The read can succeed without a buffer having been asked for; then there is no list to keep.
    if (!list) return E_OUTOFMEMORY;
    // A later result replaces an earlier one that was not taken.
    ReleaseRef(m_result);
    m_result = list;
    return 0;
}

// Sends the page once: the source is released at the end, so a second request meets the check
// below and gets E_FAIL.
int32_t CallbackServer::send_source() {
    if (!m_source || m_source->get_count() < 1) {
        LogError("error 0x%x %s %d", unsigned(E_FAIL), kSource, __LINE__);
        m_refusal = E_FAIL;
        return E_FAIL;
    }
    // The sizes first, then each image's lines one image at a time: a
    // spooled page reads its bands only while they are sent.
    std::vector<int32_t> lengths, syncs;
    int32_t r = 0;
    for (int32_t i = 0; i < m_source->get_count() && r == 0; ++i) {
        IOrvImage* image = nullptr;
        r = m_source->get_image(i, &image);
        if (r == 0 && image) {
            LogTrace("source image %d: %d x %d, %d bits, %d x %d dpi, sync %d, planes %d", int(i), image->get_width(),
                     image->get_length(), image->get_bpp(), image->get_xres(), image->get_yres(), image->get_sync(),
                     image->is_plane_sequential());
            try {
                lengths.push_back(image->get_length());
                syncs.push_back(image->get_sync());
            } catch (const std::bad_alloc&) {
                r = E_OUTOFMEMORY;  // no exception leaves the call-back thread
            }
            image->Release();
        }
    }
    toolpipe::PipeImageHeader header;
    // Width, samples and resolutions come from the scanner side of the settings; the images
    // themselves supply only their lengths and bytes per line.
    if (r == 0)
        r = toolpipe::SourceHeader(m_info->get_width(ALMANAC_SCANNER, 0), m_info->get_spp(ALMANAC_SCANNER),
                                   m_info->get_bps(ALMANAC_SCANNER), m_info->get_xres(ALMANAC_SCANNER),
                                   m_info->get_yres(ALMANAC_SCANNER), lengths, syncs, &header);
    // The page cannot go: that, not sparrow's view of the closed pipe, is the answer.
    bool refused = r != 0;
    if (r == 0) {
        toolpipe::GatherWriter out(m_pipe);
        r = out.put(&header, sizeof header);
        for (int32_t i = 0; i < m_source->get_count() && r == 0; ++i) {
            IOrvImage* image = nullptr;
            r = m_source->get_image(i, &image);
            if (r != 0 || !image) continue;
            const uint8_t* lines = image->get_data();
            // Missing pixels refuse the page, while a failed put is a pipe error and leaves
            // m_refusal alone. An image of 100 lines with 2550 bytes each sends 255000 bytes.
            refused = lines == nullptr;
            r = lines ? out.put(lines, size_t(lengths[i]) * size_t(syncs[i])) : E_OUTOFMEMORY;
            image->Release();
        }
        if (r == 0) r = out.flush();
    }
    if (refused) {
        LogError("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
        m_refusal = r;
    }
    ReleaseRef(m_source);
    return r;
}

// A nonzero code from the store or the query goes back as the result, with no image before it.
int32_t CallbackServer::send_back_image() {
    IUnknown* entry = nullptr;
    if (int r = m_store->get_information(INFO_BACK_IMAGE, &entry); r != 0) return r;
    IOrvImage* image = nullptr;
    HRESULT hr = entry->QueryInterface(IID_IOrvImage, reinterpret_cast<void**>(&image));
    entry->Release();
    if (hr != S_OK) return hr;
    toolpipe::GatherWriter out(m_pipe);
    const int32_t r = toolpipe::WriteSingleImage(
        out,
        toolpipe::MakeHeader(image->get_width(), image->get_length(), image->get_spp(), image->get_bps(),
                             image->get_xres(), image->get_yres(), image->get_sync()),
        image->get_data());
    image->Release();
    return r;
}

int32_t CallbackServer::receive_barcodes() {
    int32_t count = 0;
    if (int32_t r = toolpipe::ReadBarcodeCount(m_pipe, &count); r != 0) return r;
    CBarcodeResult* codes = new (std::nothrow) CBarcodeResult;
    if (!codes || !codes->reserve()) {
        LogError("no memory %s %d", kSource, __LINE__);
        if (codes) codes->Release();
        return E_FAIL;
    }
    int32_t r = 0;
    // The records follow the count directly. The first one that cannot be read or appended ends
    // the loop, and then nothing is stored; a count of 0 stores an empty result.
    for (int32_t i = 0; i < count && r == 0; ++i) {
        toolpipe::PipeBarcodeRecord record;
        r = m_pipe.read(&record, sizeof record);
        if (r != 0) break;
        if (!codes->append(toolpipe::ReadBarcodeRecord(record))) r = E_FAIL;
    }
    if (r == 0) m_store->set_information(INFO_BARCODE_RESULT, static_cast<IOrvBarcodeResult*>(codes));
    codes->Release();
    return r;
}

int32_t CallbackServer::receive_original() {
    toolpipe::PipeImageHeader h;
    if (int32_t r = toolpipe::ReadHeader(m_pipe, &h, toolpipe::HeaderUse::Lines); r != 0) return r;
    COriginalImageStore* original = new (std::nothrow) COriginalImageStore;
    if (!original) return isis::kOutOfMemory;
    int32_t r = original->open_file(h.width, h.length, toolpipe::HeaderBitsPerPixel(h), h.xres, h.yres, h.sync,
                                    h.color_layout);
    // Whole lines per piece, about a transfer's worth.
    const int32_t perPiece = std::max<int32_t>(1, int32_t(toolpipe::kTransferBytes / size_t(h.sync)));
    std::vector<uint8_t> piece;
    try {
        // A page shorter than one piece gets a buffer of just its own size.
        piece.resize(size_t(std::min(perPiece, h.length)) * size_t(h.sync));
    } catch (const std::bad_alloc&) {
        original->Release();
        return isis::kOutOfMemory;
    }
    for (int32_t done = 0; done < h.length;) {
        // The last piece takes what is left: 150 lines at 64 per piece are read as 64, 64 and 22.
        const int32_t lines = std::min(perPiece, h.length - done);
        const uint32_t bytes = uint32_t(lines) * uint32_t(h.sync);
        if (int32_t rr = m_pipe.read(piece.data(), bytes); rr != 0) {
            original->close_file();
            original->Release();
            return rr;
        }
        // A file error, even one from open_file, stops the writing but not the reading: the
        // remaining lines are still taken from the pipe so that sparrow can finish its transfer.
        if (r == 0) r = original->append_lines(piece.data(), bytes);
        done += lines;
    }
    // The file is closed before the store gets the object, and the object is stored only if every
    // line was written.
    original->close_file();
    if (r == 0) m_store->set_information(INFO_ORIGINAL_STORE, static_cast<IOriginalImageStore*>(original));
    original->Release();
    return r;
}

int32_t CallbackServer::send_orientation() {
    // -1 tells sparrow that no direction is known. That is not a failure: the method returns 0,
    // and serve sends this result after the number.
    int32_t orientation = -1;
    IUnknown* entry = nullptr;
    if (m_store->get_information(INFO_ORIENTATION, &entry) == 0 && entry) {
        IOrvLongData* value = nullptr;
        if (entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&value)) == S_OK && value) {
            orientation = value->get_long();
            value->Release();
        }
        entry->Release();
    }
    toolpipe::WriteInt(m_pipe, orientation);
    return 0;
}

int32_t CallbackServer::receive_orientation() {
    int32_t orientation = 0;
    if (int32_t r = toolpipe::ReadInt(m_pipe, &orientation); r != 0) return r;
    CLongData* value = new (std::nothrow) CLongData;
    if (!value) return E_OUTOFMEMORY;
    value->set_long(orientation);
    // This is the entry that send_orientation and COrvRotate::choose_turn read, so a direction
    // found by sparrow also steers a rotation made here with the same store.
    m_store->set_information(INFO_ORIENTATION, value);
    value->Release();
    return 0;
}

}  // namespace orv
