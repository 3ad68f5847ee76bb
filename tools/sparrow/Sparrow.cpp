/*
 * Runs a page through the retouch pipeline on behalf of a client process that supplies the input
 * and takes the results over a call-back pipe. init connects the pipe and creates the pipeline,
 * from_client fetches the input, execute turns m_src into m_result, and to_client sends the
 * results; they have to run in that order. An exchange is a request, its data in one direction and
 * a result from the client, and it must be finished before the next starts. Objects are held as
 * counted raw pointers, which ReleaseRef gives up.
 */
#include "Sparrow.h"

#include <new>

#include "ImageFactory.h"
#include "LongData.h"
#include "PipeProtocol.h"
#include "ToolLog.h"
#include "orv/OrvBarcodeResult.h"
#include "orv/OrvOriginalImageStore.h"

namespace orv {

namespace {

constexpr const char* kSource = "sparrow";

// Takes the pointer by reference and clears it, so a second release, for instance from the
// destructor, does nothing.
template <typename T>
void ReleaseRef(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

// The pipe goes first and its pointer is cleared: the proxy looks at that member, so a getter
// called while the pipeline is being released finds no pipe and answers 0.
CSparrow::~CSparrow() {
    delete m_pPipe;
    m_pPipe = nullptr;
    ReleaseRef(m_src);
    ReleaseRef(m_result);
    ReleaseRef(m_ip);
    ReleaseRef(m_store);
    ReleaseRef(m_proxy);
    // The libraries go with their holders, after every object made from them.
}

// Stops at the first failure and leaves what was already created in the members, where a later
// init or the destructor releases it.
int32_t CSparrow::init(int32_t clientProcessId) {
    ToolLogPrintf("CSparrow::init(%d) start", clientProcessId);
    // Only the process that drives the command pipe may name the call-back
    // pipe, and that pipe must be served by the same process.
    if (m_command.peer_process() != DWORD(clientProcessId)) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(toolpipe::kResultAccessDenied), kSource, __LINE__);
        return toolpipe::kResultAccessDenied;
    }
    // A repeated init replaces the earlier pipe.
    delete m_pPipe;
    m_pPipe = new (std::nothrow) CPipeStream(ToolLogPrintf);
    if (!m_pPipe) {
        ToolLogPrintf("error %s %d", kSource, __LINE__);
        return E_OUTOFMEMORY;
    }
    if (int32_t hr = m_pPipe->open(DWORD(clientProcessId)); hr != 0) {
        ToolLogPrintf("m_pPipe->init() error 0x%x", unsigned(hr));
        delete m_pPipe;
        m_pPipe = nullptr;
        return hr;
    }
    // The peer can be asked only once the pipe is open. On a mismatch m_pPipe is cleared again, so
    // later requests fail at once.
    if (m_pPipe->peer_process() != DWORD(clientProcessId)) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(toolpipe::kResultAccessDenied), kSource, __LINE__);
        delete m_pPipe;
        m_pPipe = nullptr;
        return toolpipe::kResultAccessDenied;
    }
    ReleaseRef(m_proxy);
    // The proxy gets the address of the member, not the pipe itself, and so notices when uninit
    // deletes the pipe or a new init replaces it.
    m_proxy = new (std::nothrow) CAlmanacBetweenClientAndSparrow(&m_pPipe);
    if (!m_proxy) return E_OUTOFMEMORY;

    if (int32_t hr = m_retouchdll.load(); hr != 0) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    ReleaseRef(m_ip);
    // The object's code lives in the library, which therefore has to be loaded first and stay
    // loaded longer than the object.
    if (HRESULT hr = m_retouchdll.CreateRetouch(&m_ip); hr != 0) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    // From here on the pipeline can ask for scan settings, and each getter is a round trip to the
    // client, so the pipe must already be open.
    if (int r = m_ip->Init(m_proxy); r != 0) {
        ToolLogPrintf("m_ip->Init() error %d", r);
        return E_FAIL;
    }
    if (int32_t hr = m_almanacdll.load(); hr != 0) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    ReleaseRef(m_store);
    if (HRESULT hr = m_almanacdll.CreateInformationStore(&m_store); hr != 0) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    ToolLogPrintf("CSparrow::init() end");
    return 0;
}

// Can be called repeatedly. Afterwards the proxy's getters answer 0 and send_request fails, while
// the images and the store stay.
int32_t CSparrow::uninit() {
    ToolLogPrintf("CSparrow::uninit() start");
    if (m_pPipe) {
        ToolLogPrintf("m_pPipe->uninit() start");
        m_pPipe->close();
        ToolLogPrintf("m_pPipe->uninit() end");
        delete m_pPipe;
        m_pPipe = nullptr;
    }
    ToolLogPrintf("CSparrow::uninit() end");
    return 0;
}

int32_t CSparrow::execute() {
    ToolLogPrintf("CSparrow::execute() start");
    // m_ip is also null after a successful run, so each page needs an init before its execute.
    if (!m_ip || !m_src) return E_OUTOFMEMORY;
    IOrvImage* in = m_src;
    m_src = nullptr;  // the pipeline takes it
    IOrvImage* out = nullptr;
    // Both pointers go in by address, so the pipeline can clear or replace them. What remains in
    // them afterwards is released here, on failure the output too.
    if (int r = m_ip->execute(&in, &out, m_store); r != 0) {
        ToolLogPrintf("m_ip->execute(&pIn, &pOut) error %d", r);
        if (in) in->Release();
        if (out) out->Release();
        return E_FAIL;
    }
    if (in) in->Release();
    // The pipeline is shut down after one page; its result lives on in m_result.
    m_ip->UnInit();
    ReleaseRef(m_ip);
    ReleaseRef(m_result);
    m_result = out;
    ToolLogPrintf("CSparrow::execute() end");
    return 0;
}

// Sends only the request. The caller must follow with the data that the type calls for and then
// read_result, or the next exchange would read the wrong bytes.
int32_t CSparrow::send_request(int32_t type) {
    if (!m_pPipe) {
        ToolLogPrintf("program miss %s %d", "define_for_pipe", __LINE__);
        return toolpipe::kResultFail;
    }
    const toolpipe::PipeRequest request = toolpipe::MakeRequest(type);
    return m_pPipe->write(&request, sizeof request);
}

// A failed transfer and a negative result from the client come back through the same value;
// callers treat both as failure.
int32_t CSparrow::read_result() {
    int32_t result = 0;
    if (!m_pPipe) return toolpipe::kResultFail;
    if (int32_t r = toolpipe::ReadInt(*m_pPipe, &result); r < 0) return r;
    return result;
}

// Reads header, lines and result in that order. The caller owns the image in *out and has to check
// it separately from the return value.
int32_t CSparrow::receive_image(int32_t type, CImg** out) {
    *out = nullptr;
    if (int32_t r = send_request(type); r < 0) return r;
    toolpipe::PipeImageHeader h;
    if (int32_t r = toolpipe::ReadHeader(*m_pPipe, &h, toolpipe::HeaderUse::Lines); r != 0) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
        // A header with unusable numbers does not tell how many bytes follow, so no later read
        // could find its place. An ordinary transfer error leaves the pipe object alone.
        if (r == toolpipe::kResultInvalidData) uninit();  // out of step for good
        return r;
    }
    ToolLogPrintf("image %d x %d, %d x %d bits, %d x %d dpi, sync %d", h.width, h.length, h.spp, h.bps, h.xres, h.yres,
                  h.sync);
    ImageInfo info;
    info.width = h.width;
    info.length = h.length;
    info.sync = h.sync;
    info.xres = h.xres;
    info.yres = h.yres;
    info.bpp = toolpipe::HeaderBitsPerPixel(h);
    CImg* image = create_image(info);
    if (!image) {
        ToolLogPrintf("error %s %d", kSource, __LINE__);
        // Keep the pipe in step: the lines and the client's result are still due.
        if (int32_t r = toolpipe::DropBytes(*m_pPipe, toolpipe::HeaderLineBytes(h)); r < 0) return r;
        // Read only to take it off the pipe; the answer stays out of memory whatever the client
        // reports.
        read_result();
        return E_OUTOFMEMORY;
    }
    // The lines go straight into the image's memory. This relies on the image having been created
    // with the header's sync and length, which ReadHeader has already checked.
    if (int32_t r = toolpipe::ReadBytes(*m_pPipe, image->get_data(), toolpipe::HeaderLineBytes(h)); r < 0) {
        image->Release();
        return r;
    }
    *out = image;
    // The image has been handed over by now, so a negative result here still leaves the caller
    // with an image to release.
    return read_result();
}

int32_t CSparrow::set_src_image() {
    ToolLogPrintf("CSparrow::set_src_image() start");
    CImg* image = nullptr;
    const int32_t r = receive_image(toolpipe::kRequestSourceImage, &image);
    // Decided by the image, not by r: an image that came with a negative result is kept as well
    // and so does not leak.
    if (image) {
        ReleaseRef(m_src);
        m_src = image;
    }
    ToolLogPrintf("CSparrow::set_src_image() end");
    return r;
}

int32_t CSparrow::set_backimage() {
    ToolLogPrintf("CSparrow::set_backimage() start");
    int32_t r = 0;
    // A failed query reads as 0 too, so the back image is then treated as switched off and not
    // requested.
    if (m_proxy->get_value(ALMANAC_APP, AV_REMOVE_LAMP) != 0) {
        ToolLogPrintf("remove lamp ON");
        CImg* image = nullptr;
        r = receive_image(toolpipe::kRequestBackImage, &image);
        if (image) {
            if (int s = m_store->set_information(INFO_BACK_IMAGE, image); s != 0)
                ToolLogPrintf("error %d %s %d", s, kSource, __LINE__);
            // This reference is given up whether or not the store accepted the image; a refusal is
            // only logged and does not change r.
            image->Release();
        }
    }
    ToolLogPrintf("CSparrow::set_backimage() end");
    return r;
}

int32_t CSparrow::set_orientation() {
    ToolLogPrintf("CSparrow::set_orientation() start");
    if (m_proxy->get_value(ALMANAC_APP, AV_ORIENTATION) != kOrientationAuto) return 0;
    ToolLogPrintf("auto orientation");
    if (int32_t r = send_request(toolpipe::kRequestOrientationWanted); r < 0) return r;
    int32_t orientation = 0;
    if (int32_t r = toolpipe::ReadInt(*m_pPipe, &orientation); r < 0) return r;
    // A negative value means undecided. Nothing is stored then, but the client's result still
    // follows and is read below.
    if (orientation < 0) {
        ToolLogPrintf("orientation is not decided.");
    } else {
        CLongData* value = new (std::nothrow) CLongData;
        if (!value) {
            // The client's result is due even though the value cannot be stored; left unread, it
            // would be taken for the next answer.
            read_result();
            return E_OUTOFMEMORY;
        }
        value->set_long(orientation);
        if (int s = m_store->set_information(INFO_ORIENTATION, value); s != 0)
            ToolLogPrintf("error %d %s %d", s, kSource, __LINE__);
        value->Release();
    }
    const int32_t r = read_result();
    ToolLogPrintf("CSparrow::set_orientation() end");
    return r;
}

int32_t CSparrow::from_client() {
    ToolLogPrintf("CSparrow::from_client() start");
    if (!m_proxy || !m_store) return E_OUTOFMEMORY;
    // The steps share one pipe and run one after the other. Only a negative value stops them, so a
    // positive result counts as success.
    for (int32_t (CSparrow::*step)() : {&CSparrow::set_src_image, &CSparrow::set_backimage, &CSparrow::set_orientation}) {
        if (int32_t r = (this->*step)(); r < 0) {
            ToolLogPrintf("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
            return r;
        }
    }
    ToolLogPrintf("CSparrow::from_client() end");
    return 0;
}

int32_t CSparrow::get_result_image() {
    ToolLogPrintf("CSparrow::get_result_image() start");
    if (!m_result) return E_OUTOFMEMORY;
    toolpipe::PipeImageHeader h =
        toolpipe::MakeHeader(m_result->get_width(), m_result->get_length(), m_result->get_spp(), m_result->get_bps(),
                             m_result->get_xres(), m_result->get_yres(), m_result->get_sync());
    if (int32_t r = send_request(toolpipe::kRequestResultImage); r < 0) return r;
    // Collects small pieces into larger writes. Both image writers below empty it themselves, so
    // read_result can follow directly.
    toolpipe::GatherWriter out(*m_pPipe);
    IOrvImage2* jpeg = nullptr;
    int32_t r = 0;
    // An image that offers IOrvImage2 is sent as a JPEG stream with its byte size, any other as
    // raw lines in bands. The query adds a reference of its own, released after sending.
    if (m_result->QueryInterface(IID_IOrvImage2, reinterpret_cast<void**>(&jpeg)) == S_OK && jpeg) {
        ToolLogPrintf("Compression:JPEG");
        r = toolpipe::WriteJpegImage(out, h, jpeg->get_data(), jpeg->get_data_size());
        jpeg->Release();
    } else {
        ToolLogPrintf("Compression:NONE");
        r = toolpipe::WriteRawBands(out, h, m_result->get_data());
    }
    if (r < 0) return r;
    r = read_result();
    ToolLogPrintf("CSparrow::get_result_image() end");
    return r;
}

// Returns a reference that the caller must release, or null when the store has no entry for the
// key.
IUnknown* CSparrow::stored(int32_t key) {
    IUnknown* entry = nullptr;
    if (m_store->get_information(key, &entry) != 0) return nullptr;
    return entry;
}

int32_t CSparrow::get_barcode_result() {
    ToolLogPrintf("CSparrow::get_barcode_result() start");
    // This question is itself an exchange on the pipe, so it has to be finished before the request
    // for the barcodes goes out.
    if (m_proxy->get_value(ALMANAC_APP, AV_BARCODE) == 0) {
        ToolLogPrintf("barcode switch is OFF");
        return 0;
    }
    IUnknown* entry = stored(INFO_BARCODE_RESULT);
    // With barcodes switched on, a missing entry is an error and ends to_client; it is found
    // before the request, so the client is not left waiting for data.
    if (!entry) {
        ToolLogPrintf("error %d %s %d", int(E_FAIL), kSource, __LINE__);
        return E_FAIL;
    }
    IOrvBarcodeResult* codes = nullptr;
    HRESULT hr = entry->QueryInterface(IID_IOrvBarcodeResult, reinterpret_cast<void**>(&codes));
    entry->Release();
    if (hr != S_OK) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    int32_t r = send_request(toolpipe::kRequestBarcodes);
    toolpipe::GatherWriter out(*m_pPipe);
    const int32_t count = codes->get_count();
    // The count goes first so that the client knows how many records follow; 0 is sent as well and
    // then has no records behind it.
    if (r >= 0) r = out.put_int(count);
    for (int32_t i = 0; i < count && r >= 0; ++i) {
        const toolpipe::PipeBarcodeRecord record = toolpipe::MakeBarcodeRecord(BarcodeRecordAt(*codes, i));
        r = out.put(&record, sizeof record);
    }
    codes->Release();
    // Without the flush the last records would stay in the buffer, and both sides would wait: the
    // client for data, this side for the result.
    if (r >= 0) r = out.flush();
    if (r < 0) return r;
    r = read_result();
    ToolLogPrintf("CSparrow::get_barcode_result() end");
    return r;
}

int32_t CSparrow::get_orientation() {
    ToolLogPrintf("CSparrow::get_orientation() start");
    // Only automatic orientation sends a value back; with any other setting the client gets no
    // request at all.
    if (m_proxy->get_value(ALMANAC_APP, AV_ORIENTATION) != kOrientationAuto) {
        ToolLogPrintf("auto orientation switch is OFF");
        return 0;
    }
    IUnknown* entry = stored(INFO_ORIENTATION);
    if (!entry) {
        ToolLogPrintf("error %d %s %d", int(E_FAIL), kSource, __LINE__);
        return E_FAIL;
    }
    IOrvLongData* value = nullptr;
    HRESULT hr = entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&value));
    entry->Release();
    if (hr != S_OK) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    const int32_t orientation = value->get_long();
    value->Release();
    if (int32_t r = send_request(toolpipe::kRequestOrientationFound); r < 0) return r;
    // Written directly to the pipe without a gathering buffer, so no flush is needed before the
    // result is read.
    if (int32_t r = toolpipe::WriteInt(*m_pPipe, orientation); r < 0) return r;
    const int32_t r = read_result();
    ToolLogPrintf("CSparrow::get_orientation() end");
    return r;
}

int32_t CSparrow::get_src_image() {
    ToolLogPrintf("CSparrow::get_src_image() start");
    IUnknown* entry = stored(INFO_ORIGINAL_STORE);
    // Unlike the barcodes, a missing original is no error: the step is skipped and to_client goes
    // on.
    if (!entry) {
        ToolLogPrintf("there is no src image in m_store");
        return 0;
    }
    IOriginalImageStore* original = nullptr;
    HRESULT hr = entry->QueryInterface(IID_IOriginalImageStore, reinterpret_cast<void**>(&original));
    entry->Release();
    if (hr != S_OK) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(hr), kSource, __LINE__);
        return hr;
    }
    // The image is taken before the request, so that a failure leaves no
    // request waiting for its data.
    IOrvImage* image = nullptr;
    const int got = original->get_image(&image);
    original->Release();
    if (got != 0 || !image) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(got), kSource, __LINE__);
        // A success code without an image still has to become a failure, hence E_FAIL for 0.
        return got != 0 ? got : E_FAIL;
    }
    int32_t r = send_request(toolpipe::kRequestOriginalImage);
    if (r >= 0) {
        toolpipe::GatherWriter out(*m_pPipe);
        r = toolpipe::WriteSingleImage(out,
                                       toolpipe::MakeHeader(image->get_width(), image->get_length(), image->get_spp(),
                                                            image->get_bps(), image->get_xres(), image->get_yres(),
                                                            image->get_sync()),
                                       image->get_data());
    }
    // Released on both paths, after the writer has finished with the image's memory.
    image->Release();
    if (r < 0) return r;
    r = read_result();
    ToolLogPrintf("CSparrow::get_src_image() end");
    return r;
}

int32_t CSparrow::to_client() {
    ToolLogPrintf("CSparrow::to_client() start");
    if (!m_proxy || !m_store) return E_OUTOFMEMORY;
    // The result image goes first. Steps that are switched off return 0 and let the next one run;
    // the first negative value ends the transfer, and what was already sent stays with the client.
    for (int32_t (CSparrow::*step)() : {&CSparrow::get_result_image, &CSparrow::get_barcode_result,
                                        &CSparrow::get_orientation, &CSparrow::get_src_image}) {
        if (int32_t r = (this->*step)(); r < 0) return r;
    }
    ToolLogPrintf("CSparrow::to_client() end");
    return 0;
}

}  // namespace orv
