/*
 * The doubles answer from public fields that a test sets beforehand, and write what they are asked
 * into one shared event list. A test runs the control object, then takes the list and compares the
 * order of calls across adapter, panel, core and iterator. RecordingCoreFactory makes the core,
 * whose scan_start makes an iterator that hands out the fixed chunks; both log their own deletion,
 * so lifetimes show in the same list. The list has no lock, so the doubles are to be used from one
 * thread at a time.
 */
#include "ControlDoubles.h"

#include <cstring>
#include <memory>

#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace glassbedtest {

namespace isis = orv::isis;

std::vector<std::string>& Events() {
    // A function-local static is built at first use, so a double can log without regard to the
    // order in which globals are set up.
    static std::vector<std::string> events;
    return events;
}

std::vector<std::string> TakeEvents() {
    std::vector<std::string> taken;
    // The swap empties the shared list, so the next take holds just what happened after this one.
    taken.swap(Events());
    return taken;
}

HRESULT STDMETHODCALLTYPE PanelDouble::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvPanelScanCtrl)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

int STDMETHODCALLTYPE PanelDouble::Wait(int mode, BYTE*) {
    Events().push_back("Wait " + std::to_string(mode));
    return waitResult;
}

AdapterDouble::AdapterDouble() = default;

HRESULT STDMETHODCALLTYPE AdapterDouble::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown gives the same pointer whatever is offered, as COM identity demands. With
    // offersDriverC2 off, a query for IOrvSDKDriverC still succeeds while one for IOrvSDKDriverC2
    // falls through to E_NOINTERFACE.
    if (IsEqualIID(iid, IID_IUnknown) ||
        (offersDriverC2 && (IsEqualIID(iid, orv::IID_IOrvSDKDriverC) || IsEqualIID(iid, orv::IID_IOrvSDKDriverC2)))) {
        *out = static_cast<orv::IOrvSDKDriverC2*>(this);
    } else if (!offersDriverC2 && IsEqualIID(iid, orv::IID_IOrvSDKDriverC)) {
        *out = static_cast<orv::IOrvSDKDriverC*>(this);
    } else if (offersCommonInformation && IsEqualIID(iid, orv::IID_IOrvCommonInformation)) {
        *out = &m_information;
    } else if (offersClipBoard && IsEqualIID(iid, orv::IID_IOrvClipBoard)) {
        *out = &m_clipBoard;
    } else {
        return E_NOINTERFACE;
    }
    // The information and clipboard parts forward their counting to the adapter, so this one count
    // covers every interface handed out, and references() is back at 1 when all are released.
    AddRef();
    return S_OK;
}

int STDMETHODCALLTYPE AdapterDouble::PutBuffer(WORD tag, WORD kind, void* value) {
    Put put{tag, kind, 0, {}};
    // The pointer argument has three meanings: for RATIONAL it points to LONGs, of which the first
    // is kept, for ASCII it points to text, and otherwise the pointer's own bits are the value.
    if (kind == orv::ORV_PUT_RATIONAL) put.value = static_cast<const LONG*>(value)[0];
    else if (kind == orv::ORV_PUT_ASCII) put.text = static_cast<const char*>(value);
    else put.value = static_cast<LONG>(reinterpret_cast<LONG_PTR>(value));
    puts.push_back(put);
    return putResult;
}

int STDMETHODCALLTYPE AdapterDouble::DrvSend(WORD msg, LONG p1, LONG p2) {
    return tags ? tags->DrvSend(msg, p1, p2) : -4433;
}

int STDMETHODCALLTYPE AdapterDouble::DrvSendFeeder(WORD msg, LONG p1, LONG p2) {
    if (tags) return tags->DrvSendFeeder(msg, p1, p2);
    if (isis::TagOf(p1) != isis::TAG_WINDOW) return isis::kNoSuchTag;
    if (msg == isis::PIX_TAG_GET_LONG) {
        // Logged before the scripted result is looked at, so a read that fails still shows in the
        // events.
        Events().push_back("feeder TAG_WINDOW read");
        if (feederWindowReadResult != 0) return feederWindowReadResult;
        *reinterpret_cast<LONG*>(static_cast<LONG_PTR>(p2)) = feederWindow;
        return 0;
    }
    if (msg == isis::PIX_TAG_SET_LONG) {
        Events().push_back("feeder TAG_WINDOW = " + std::to_string(p2));
        // The write changes what later reads return, so a test can check both the event and the
        // value left behind.
        feederWindow = p2;
        return 0;
    }
    return isis::kBadArgument;
}

int STDMETHODCALLTYPE AdapterDouble::DrvSendFlatbed(WORD msg, LONG p1, LONG p2) {
    if (tags) return tags->DrvSendFlatbed(msg, p1, p2);
    if (msg != isis::PIX_TAG_GET_LONG) return isis::kBadArgument;
    LONG* value = reinterpret_cast<LONG*>(static_cast<LONG_PTR>(p2));
    switch (isis::TagOf(p1)) {
    case isis::TAG_WINDOW: *value = window; return 0;
    case isis::TAG_WINDOW_COUNT_FRONT:
        // An unreadable count returns before the caller's LONG is touched.
        if (!windowCountReadable) return isis::kNoSuchTag;
        *value = windowCount;
        return 0;
    default: return isis::kNoSuchTag;
    }
}

int STDMETHODCALLTYPE AdapterDouble::ClipBoard::get_from_clipboad(int id, IUnknown** out) {
    *out = nullptr;
    if (id != orv::CLP_ID_PANELCTRL || !m_owner.panelInClipBoard) return isis::kEmptyEntry;
    // The reference is taken for the caller, who has to release it; the tests check that the
    // panel's count returns to 1.
    m_owner.panel.AddRef();
    *out = &m_owner.panel;
    return 0;
}

int STDMETHODCALLTYPE StreamDouble::Write(const void* data, UINT length) {
    if (!data) return isis::kBadArgument;
    chunks.push_back(length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    written.insert(written.end(), bytes, bytes + length);
    return 0;
}

namespace {

class RecordingChunk final : public glassbed::CImgPiece {
public:
    // Each chunk is filled with one constant byte, since the size is what tells the chunks apart.
    explicit RecordingChunk(UINT size) : m_data(size, 0x5A) {}
    const uint8_t* get_data() override { return m_data.data(); }
    int32_t get_size() override { return static_cast<int32_t>(m_data.size()); }

private:
    std::vector<uint8_t> m_data;
};

class RecordingIterator final : public glassbed::CImgIterator {
public:
    ~RecordingIterator() override { Events().push_back("iterator deleted"); }
    int forward_tags() override {
        Events().push_back("forward_tags");
        return 0;
    }
    BOOL has_next() override { return m_next < kChunksPerPage; }
    // The index is not checked here, so has_next comes first: it turns false once m_next reaches
    // 3. The caller owns the chunk.
    glassbed::CImgPiece* next() override { return new RecordingChunk(kChunkSizes[m_next++]); }
    int reason_of_no_next() override { return isis::kEndOfZone; }
    int backward_tags() override {
        Events().push_back("backward_tags");
        return 0;
    }

private:
    int m_next = 0;
};

class RecordingCore final : public glassbed::IFlatbedScanCtrl {
public:
    ~RecordingCore() override { Events().push_back("core deleted"); }
    int batchscan_start() override {
        Events().push_back("batchscan_start");
        return 0;
    }
    int scan_start(glassbed::CImgIterator** out) override {
        Events().push_back("scan_start");
        *out = new RecordingIterator();
        return 0;
    }
    int scan_end() override {
        Events().push_back("scan_end");
        return 0;
    }
    int batchscan_end() override {
        Events().push_back("batchscan_end");
        return 0;
    }
};

}  // namespace

int RecordingCoreFactory(const glassbed::ScanCoreRequest& request, glassbed::IFlatbedScanCtrl** out) {
    // The kind asked for becomes part of the event text, which is how a test sees whether one or
    // several streams were chosen.
    Events().push_back(request.kind == glassbed::ScanCoreKind::SingleStream ? "core made, one stream"
                                                                              : "core made, several streams");
    *out = new RecordingCore();
    return 0;
}

}  // namespace glassbedtest
