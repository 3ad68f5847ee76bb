/*
 * Plays the ISIS core for tests: CreateISISCore hands out a CoreDouble that notes calls in a text
 * record, runs the kit's call-backs and feeds generated pages to the driver. Tests steer it
 * through the exported setters, whose values are looked up again at each call. NewDriver stores
 * the driver that the scan steps queue tags into, and EndDriver clears it. In a batch,
 * ScanBatchStart resets the page number, ScanPageStart advances it, and ScanReadData is called
 * until it answers kEndOfZone. g_lock guards the record, settings, texts and hook counts, while
 * g_driver and g_liveEnums stay outside it.
 */
#include "CoreDouble.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

using namespace orv;

namespace {
// Not recursive: code that holds it must not call Note, Setting, Text or Count, which take it
// themselves.
std::mutex g_lock;
std::string g_record;
std::map<std::string, int> g_settings;
// Borrowed, not counted: NewDriver stores it without AddRef and EndDriver sets it back to null.
IOrvPxnDriver* g_driver = nullptr;

void Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_record += line;
    g_record += '\n';
}

// A missing key gives def, but a stored 0 is returned as 0. Since nothing is cached, a value
// changed between two scan steps counts from the next step on.
int Setting(const char* key, int def) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_settings.find(key);
    return it == g_settings.end() ? def : it->second;
}

std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

// The dialog and tag hooks: present, answering 0; each dialog call is noted
// with whether its window exists.
struct UIHook : IOrvUIHook {
    static LONG Noted(const char* op, HWND window) {
        Note(std::string("UIHook ") + op + (IsWindow(window) ? "" : " no window"));
        return 0;
    }
    // The comma expression clears *out before the failure code is returned, as COM expects; out
    // itself must not be null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
    // The hook is a static object, so its count is fixed and Release must not delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    LONG STDMETHODCALLTYPE AreaDialog_start(HWND w) override { return Noted("AreaDialog_start", w); }
    LONG STDMETHODCALLTYPE AreaDialog_ok(HWND w) override { return Noted("AreaDialog_ok", w); }
    LONG STDMETHODCALLTYPE AreaDialog_cancel(HWND w) override { return Noted("AreaDialog_cancel", w); }
    LONG STDMETHODCALLTYPE Reserved6(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE Reserved7(HWND) override { return 0; }
    // These two slots answer 1 where the others answer 0; like the other Reserved slots they leave
    // no note.
    LONG STDMETHODCALLTYPE Reserved8(HWND) override { return 1; }
    LONG STDMETHODCALLTYPE Reserved9(HWND) override { return 1; }
    LONG STDMETHODCALLTYPE AreaDialog_help(HWND w) override { return Noted("AreaDialog_help", w); }
    LONG STDMETHODCALLTYPE PageSizeDialog_start(HWND w) override { return Noted("PageSizeDialog_start", w); }
    LONG STDMETHODCALLTYPE PageSizeDialog_ok(HWND w) override { return Noted("PageSizeDialog_ok", w); }
    LONG STDMETHODCALLTYPE PageSizeDialog_cancel(HWND w) override { return Noted("PageSizeDialog_cancel", w); }
    LONG STDMETHODCALLTYPE AboutDialog(HWND w) override { return Noted("AboutDialog", w); }
    LONG STDMETHODCALLTYPE AboutDialog_end(HWND w, BOOL ok) override { return Noted(ok ? "AboutDialog_end 1" : "AboutDialog_end 0", w); }
    LONG STDMETHODCALLTYPE OrvInfoShowDialog(HWND w) override { return Noted("OrvInfoShowDialog", w); }
    LONG STDMETHODCALLTYPE Reserved17(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE ConfigureDialog_start(HWND w) override { return Noted("ConfigureDialog_start", w); }
    LONG STDMETHODCALLTYPE ConfigureDialog_ok(HWND w) override { return Noted("ConfigureDialog_ok", w); }
    LONG STDMETHODCALLTYPE ConfigureDialog_cancel(HWND w) override { return Noted("ConfigureDialog_cancel", w); }
} g_uiHook;

// Lists the tag hook answers, set by CoreDoubleSetText under the operation's
// name; the calls of each operation are counted.
std::map<std::string, std::string> g_texts;
std::map<std::string, int> g_hookCalls;
// Objects derived from Counted that are alive now. It is changed with interlocked calls instead of
// under g_lock, and CoreDoubleReset leaves it alone because objects can outlive a reset.
volatile LONG g_liveEnums = 0;

// False means that no text is set, and *out is then left as it was. An empty text counts as set.
bool Text(const char* key, std::string* out) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_texts.find(key);
    if (it == g_texts.end()) return false;
    *out = it->second;
    return true;
}

void Count(const char* op) {
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_hookCalls[op];
}

// Returns one part more than there are separators, so the result has at least one entry. "1,2*,"
// gives "1", "2*" and "", and an empty text gives a single empty part, which EnumLong turns into
// one value of 0.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

template <typename I>
class Counted : public I {
public:
    Counted() { InterlockedIncrement(&g_liveEnums); }
    // Virtual because Release deletes through this base; the derived class's strings and vectors
    // are freed only that way.
    virtual ~Counted() { InterlockedDecrement(&g_liveEnums); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&m_refs);
        if (n == 0) delete this;
        // Returns the local copy, since m_refs is gone once the object has been deleted.
        return static_cast<ULONG>(n);
    }

private:
    // Starts at 1 for whoever receives the new object, so it is handed out without a further
    // AddRef.
    volatile LONG m_refs = 1;
};

// "v1,v2*,v3": values, '*' marks a current one.
class EnumLong : public Counted<IEnumLong> {
public:
    explicit EnumLong(const std::string& listText) {
        // atol stops at the '*', so "2*" is stored as the value 2 marked current.
        for (const std::string& part : Split(listText, ',')) m_items.push_back({std::atol(part.c_str()), part.find('*') != std::string::npos});
    }
    int STDMETHODCALLTYPE GetCount() override { return static_cast<int>(m_items.size()); }
    LONG STDMETHODCALLTYPE GetAt(int index, BYTE* isCurrent) override {
        // An index out of range gives 0 and leaves *isCurrent untouched. The negative test comes
        // first because the cast would turn -1 into a huge index.
        if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return 0;
        if (isCurrent) *isCurrent = m_items[index].second ? 1 : 0;
        return m_items[index].first;
    }

private:
    std::vector<std::pair<LONG, bool>> m_items;
};

// "name:width:length,name:width:length*": page sizes, '*' marks a current one.
class EnumPageSize : public Counted<IEnumPageSize> {
public:
    explicit EnumPageSize(const std::string& listText) {
        for (std::string part : Split(listText, ',')) {
            // The mark counts only at the very end of an entry and is cut off before the fields
            // are split: "A4:2480:3508*" becomes name "A4", width 2480, length 3508, current.
            const bool current = !part.empty() && part.back() == '*';
            if (current) part.pop_back();
            const std::vector<std::string> f = Split(part, ':');
            // Missing sizes become 0. f[0] exists even for an empty entry, because Split returns
            // at least one part.
            m_items.push_back({f[0], f.size() > 1 ? std::atol(f[1].c_str()) : 0, f.size() > 2 ? std::atol(f[2].c_str()) : 0,
                               current});
        }
    }
    int STDMETHODCALLTYPE GetCount() override { return static_cast<int>(m_items.size()); }
    const char* STDMETHODCALLTYPE GetName(int index, BYTE* isCurrent) override {
        // The answer for a bad index is a single space, neither null nor an empty string.
        if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return " ";
        if (isCurrent) *isCurrent = m_items[index].current ? 1 : 0;
        // The pointer belongs to the item and holds until the enumeration is deleted, as the items
        // don't change after construction.
        return m_items[index].name.c_str();
    }
    LONG STDMETHODCALLTYPE GetWidth(int index) override { return At(index) ? m_items[index].width : 0; }
    LONG STDMETHODCALLTYPE GetLength(int index) override { return At(index) ? m_items[index].length : 0; }

private:
    bool At(int index) const { return index >= 0 && static_cast<size_t>(index) < m_items.size(); }
    struct Item {
        std::string name;
        LONG width, length;
        bool current;
    };
    std::vector<Item> m_items;
};

template <typename E, typename I>
int Answer(const char* op, I** out) {
    Count(op);
    if (out) *out = nullptr;
    std::string listText;
    // Tested before the null check on out, so a call with no text set answers kOutOfMemory
    // whatever out is.
    if (!Text(op, &listText)) return isis::kOutOfMemory;
    if (!out) return -4408;
    *out = new E(listText);
    return 0;
}

struct TagHook : IOrvTagHook {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE GetPageSizeEnum(IEnumPageSize** out) override {
        return Answer<EnumPageSize>("GetPageSizeEnum", out);
    }
    // Sets bits and clears none: value 1 with "feederBits" 4 gives 5.
    LONG STDMETHODCALLTYPE AdjustFeederValue(LONG value) override {
        Count("AdjustFeederValue");
        return value | Setting("feederBits", 0);
    }
    // The slot takes an untyped pointer, so the caller must pass the address of an IEnumLong
    // pointer. Its text and its count go under "ScanTypeList", not under the method's name.
    int STDMETHODCALLTYPE Unsupported5(void* out) override {
        return Answer<EnumLong>("ScanTypeList", static_cast<IEnumLong**>(out));
    }
    int STDMETHODCALLTYPE GetPageSizeEnum2(IEnumPageSize** out) override {
        return Answer<EnumPageSize>("GetPageSizeEnum2", out);
    }
    int STDMETHODCALLTYPE GetDocumentPlaceList(IEnumLong** out) override {
        return Answer<EnumLong>("GetDocumentPlaceList", out);
    }
    int STDMETHODCALLTYPE GetPageSizeList(IEnumPageSize** out) override {
        return Answer<EnumPageSize>("GetPageSizeList", out);
    }
    int STDMETHODCALLTYPE GetScanAheadList(IEnumLong** out) override { return Answer<EnumLong>("GetScanAheadList", out); }
    int STDMETHODCALLTYPE GetXResolutionEnum(IEnumLong** out) override {
        return Answer<EnumLong>("GetXResolutionEnum", out);
    }
    int STDMETHODCALLTYPE Unsupported11(void*) override { return isis::kNotSupported; }
} g_tagHook;

// The scanner information, present while the text "fullName" is set.
class ScannerInformation : public Counted<IOrvScannerInformation> {
public:
    explicit ScannerInformation(std::string name) : m_name(std::move(name)) {}
    const char* STDMETHODCALLTYPE GetFullName() override { return m_name.c_str(); }
    char* STDMETHODCALLTYPE CopyName(char* buffer, int length) override {
        // lstrcpynA copies at most length - 1 characters and ends the text with a null: with
        // length 5, "Flatbed" arrives as "Flat".
        if (buffer && length > 0) lstrcpynA(buffer, m_name.c_str(), length);
        return buffer;
    }
    const char* STDMETHODCALLTYPE GetFeederDriverName() override { return ""; }
    const char* STDMETHODCALLTYPE GetFeederScannerName() override { return ""; }
    const char* STDMETHODCALLTYPE GetFlatbedName() override { return ""; }
    const char* STDMETHODCALLTYPE GetStiDeviceName() override { return ""; }
    const wchar_t* STDMETHODCALLTYPE GetDeviceKey() override { return L""; }
    BOOL STDMETHODCALLTYPE IsFlatbedPresent() override { return TRUE; }
    BOOL STDMETHODCALLTYPE IsFeederConnected() override { return FALSE; }
    // Deletes at once, whatever the reference count says, so a holder ends the object with either
    // Destroy or the last Release, not with both.
    void STDMETHODCALLTYPE Destroy() override { delete this; }

private:
    std::string m_name;
};

// One object with two interfaces on a single reference count; the page position and the capability
// counter live here and start afresh with each new core.
class CoreDouble : public IISISCore, public IOrvScanCtrlEx {
public:
    virtual ~CoreDouble() = default;
    // IUnknown of both interfaces
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Both bases derive from IUnknown, so one has to be chosen. Answering from IISISCore each
        // time gives the object one COM identity, whichever interface was asked.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IISISCore)) *out = static_cast<IISISCore*>(this);
        else if (IsEqualIID(iid, IID_IOrvScanCtrlEx)) *out = static_cast<IOrvScanCtrlEx*>(this);
        else if (IsEqualIID(iid, IID_IOrvUIHook) && !Setting("noUIHook", 0)) *out = &g_uiHook;
        else if (IsEqualIID(iid, IID_IOrvTagHook) && !Setting("noTagHook", 0)) *out = &g_tagHook;
        if (!*out) return E_NOINTERFACE;
        // Only the core's own two interfaces are counted; the hooks are static objects with a
        // fixed count.
        if (*out == this || *out == static_cast<IOrvScanCtrlEx*>(this)) AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&m_refs);
        if (n == 0) {
            // Noted before the delete; the record is global and so can be read after the core is
            // gone.
            Note("Release core");
            delete this;
        }
        return static_cast<ULONG>(n);
    }

    // IISISCore
    int STDMETHODCALLTYPE HandleMessage(WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next) override {
        // The kit's handling does the work and its first answer is what the caller gets. With
        // "callTwice" the same message is passed on once more, and only the record shows the
        // second answer.
        const int rc = next->HandleMessage(msg, p1, p2);
        if (Setting("callTwice", 0)) Note("HandleMessage " + Hex(msg) + " again " + std::to_string(next->HandleMessage(msg, p1, p2)));
        return rc;
    }
    // Matches whatever name is passed; null is noted as "(null)" because a std::string can't be
    // built from a null pointer.
    BOOL STDMETHODCALLTYPE MatchSTI(const char* name) override {
        Note(std::string("MatchSTI ") + (name ? name : "(null)"));
        return TRUE;
    }
    int STDMETHODCALLTYPE NewDriver(IOrvPxnDriver* driver, IOrvDriverBaseCallBack* cb) override {
        g_driver = driver;
        IOrvPxnServices* services = nullptr;
        IOrvPxnSti* sti = nullptr;
        // The driver object must offer both interfaces; without them the call ends here, before
        // the kit's NewDriver has run.
        if (FAILED(driver->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services))) ||
            FAILED(driver->QueryInterface(IID_IOrvPxnSti, reinterpret_cast<void**>(&sti))))
            return isis::kBadArgument;
        Note("NewDriver Simulation=" + std::to_string(services->GetDriverProfileInt("Simulation", 0)));
        const int rc = cb->NewDriver();
        // The second call is made just to record how the kit answers a repeated NewDriver; the
        // method goes on with rc from the first.
        Note("kit NewDriver " + std::to_string(rc) + ", again " + std::to_string(cb->NewDriver()));
        // "newDriverFails" replaces the answer only after the kit's handling has run, so the
        // driver sees a failure that follows completed kit work.
        return Setting("newDriverFails", 0) ? isis::kBadArgument : rc;
    }
    int STDMETHODCALLTYPE StartDriver(IOrvDriverBaseCallBack* cb) override {
        Note("StartDriver");
        return cb->StartDriver();
    }
    int STDMETHODCALLTYPE EndDriver(IOrvDriverBaseCallBack* cb) override {
        Note("EndDriver");
        const int rc = cb->EndDriver();
        // Cleared after the call-back, so that steps run from within it still find the driver.
        // Afterwards Mark answers 0 and Requests gives " (no driver)".
        g_driver = nullptr;
        return rc;
    }
    int STDMETHODCALLTYPE ScanReadPanel() override { return 0; }
    BOOL STDMETHODCALLTYPE ScanIsMe(const char*) override { return FALSE; }
    BOOL STDMETHODCALLTYPE ScanIsADFAvailable(int) override { return FALSE; }
    void STDMETHODCALLTYPE AdjustCapability(DWORD, LONG*) override {
        // Leaves the capability's value as it is and only counts. The count isn't reset between
        // rounds, so a core notes the 132nd and the 133rd call once each and is silent after that.
        ++m_adjusted;
        if (m_adjusted == 132) Note("adjusted 132 rows");
        if (m_adjusted == 133) Note("adjusted again");
    }
    const char* STDMETHODCALLTYPE GetEmptyString() override { return ""; }
    BOOL STDMETHODCALLTYPE IsFlatbedProfile() override { return Setting("flatbedProfile", 0) ? TRUE : FALSE; }
    // Follows the order of checks in Answer, with one difference: a call that finds no name is
    // noted in the record, while a call that finds one is counted as a hook call.
    int STDMETHODCALLTYPE GetScannerInformationObject(IOrvScannerInformation** out) override {
        std::string name;
        const bool present = Text("fullName", &name);
        if (!present) Note("GetScannerInformationObject");
        else Count("GetScannerInformationObject");
        if (out) *out = nullptr;
        if (!present) return isis::kOutOfMemory;
        if (!out) return -4408;
        *out = new ScannerInformation(name);
        return 0;
    }

    // IOrvScanCtrlEx
    int STDMETHODCALLTYPE ScanPageLoaded(int, UINT32* state) override {
        // m_page is the number of pages already begun. With the default of 2 pages the answer is
        // yes at 0 and 1 and no at 2, reported as state 2 or 1.
        const bool loaded = m_page < Setting("pages", 2);
        Note(loaded ? "ScanPageLoaded yes" : "ScanPageLoaded no");
        *state = loaded ? 2 : 1;
        return 0;
    }
    // The driver's flags as the core reads them during the call.
    static std::string Requests() {
        if (!g_driver) return " (no driver)";
        return " cancel=" + std::to_string(g_driver->IsCancelRequested()) +
               " stop=" + std::to_string(g_driver->IsStopRequested());
    }
    // Notes the driver's cancel and stop flags as they stand during the call, then answers
    // kCancelled in all cases; ScanStop answers the "stopFails" code instead.
    int STDMETHODCALLTYPE ScanCancel(int) override {
        Note("ScanCancel" + Requests());
        return isis::kCancelled;
    }
    int STDMETHODCALLTYPE ScanStop(int) override {
        Note("ScanStop" + Requests());
        return Setting("stopFails", 0);
    }
    int STDMETHODCALLTYPE ScanBatchStart(int) override {
        Note("ScanBatchStart");
        // Reset before Mark, so the batch start mark carries page number 0.
        m_page = 0;
        return Mark(kMarkBatchStart);
    }
    // Queues the page's description and then the step's mark. Unlike Mark it uses g_driver without
    // a null check, so it must run between NewDriver and EndDriver.
    int STDMETHODCALLTYPE ScanForwardTags(int) override {
        Note("ScanForwardTags");
        // The page as a gray image of kPageWidth pixels a line.
        const int32_t bytes = Setting("pageBytes", 3000);
        // The length is a whole number of lines: 3000 bytes at 100 pixels give 30, and 3050 bytes
        // give 30 as well.
        const struct {
            uint16_t tag;
            int32_t value;
        } tags[] = {{isis::TAG_IMAGEWIDTH, kCoreDoublePageWidth},
                    {isis::TAG_IMAGELENGTH, bytes / kCoreDoublePageWidth},
                    {isis::TAG_BITSPERSAMPLE, 8},
                    {isis::TAG_SAMPLESPERPIXEL, 1},
                    {isis::TAG_PHOTOMETRICINTERPRETATION, isis::kPhotometricBlackIsZero}};
        // For ORV_PUT_LONG the number itself travels in the pointer argument; it is not an
        // address.
        for (const auto& t : tags)
            g_driver->PutBuffer(t.tag, ORV_PUT_LONG, reinterpret_cast<void*>(static_cast<intptr_t>(t.value)));
        // A resolution as the flatbed reports it, in millionths.
        int32_t resolution[2] = {600000000, 2000000};
        // ORV_PUT_RATIONAL takes the address of a numerator and denominator pair: 600000000 /
        // 2000000 is 300 on both axes.
        g_driver->PutBuffer(isis::TAG_XRESOLUTION, ORV_PUT_RATIONAL, resolution);
        g_driver->PutBuffer(isis::TAG_YRESOLUTION, ORV_PUT_RATIONAL, resolution);
        if (const int scanType = Setting("scanType", 0))
            g_driver->PutBuffer(isis::TAG_SCANTYPE, ORV_PUT_LONG, reinterpret_cast<void*>(static_cast<intptr_t>(scanType)));
        return Mark(kMarkForwardTags);
    }
    int STDMETHODCALLTYPE ScanPageStart(int) override {
        // After a "no page" answer the kit asks here, as the flatbed's router is asked.
        if (m_page >= Setting("pages", 2)) {
            Note("ScanPageStart no page");
            return isis::kNoPage;
        }
        // Raised before Mark and before any data, which makes pages count from 1 as
        // CoreDoublePageByte expects. m_written must go back to 0 here, or the new page would end
        // at once.
        ++m_page;
        m_written = 0;
        Note("ScanPageStart");
        const int rc = Mark(kMarkPageStart);
        // A failure to queue the mark wins over the "pageStartFails" code. The page counts as
        // begun in either case.
        return rc ? rc : Setting("pageStartFails", 0);
    }
    // Writes one piece a call. By default three calls write 1000 bytes each and the fourth answers
    // kEndOfZone; only that last one is noted.
    int STDMETHODCALLTYPE ScanReadData(IOrvDataStream* stream, int) override {
        const uint32_t total = static_cast<uint32_t>(Setting("pageBytes", 3000));
        if (m_written >= total) {
            Note("ScanReadData end");
            return isis::kEndOfZone;
        }
        // Cuts the last piece to what is left: 2500 bytes go out as 1000, 1000 and 500. The
        // subtraction can't wrap because m_written is below total here. "piece" must be above 0,
        // or m_written would not advance.
        const uint32_t piece = std::min<uint32_t>(static_cast<uint32_t>(Setting("piece", 1000)), total - m_written);
        std::vector<uint8_t> bytes(piece);
        // The offset runs over the whole page, so the data doesn't depend on the piece size. Byte
        // 1000 of page 1 is (7000 + 1) & 0xFF = 89.
        for (uint32_t i = 0; i < piece; ++i) bytes[i] = CoreDoublePageByte(m_page, m_written + i);
        // The pair holds a reference just for the length of the write; the stream isn't kept
        // between calls.
        stream->AddRef();
        const int rc = stream->Write(bytes.data(), piece);
        stream->Release();
        m_written += piece;
        return rc;
    }
    int STDMETHODCALLTYPE ScanPageFinish(int) override {
        Note("ScanPageFinish");
        // Queued before the failure setting is looked at, so the application gets the mark even
        // when the step answers kBadArgument. The result of queueing is ignored here and in the
        // two finish steps below.
        Mark(kMarkPageFinish);
        return Setting("pageFinishFails", 0) ? isis::kBadArgument : 0;
    }
    int STDMETHODCALLTYPE ScanBatchFinish(int) override {
        Note("ScanBatchFinish");
        Mark(kMarkBatchFinish);
        return 0;
    }
    int STDMETHODCALLTYPE ScanPageToAppFinish(int) override {
        Note("ScanPageToAppFinish");
        Mark(kMarkPageToAppFinish);
        return 0;
    }

private:
    // Queues the current page number under the step's tag. Without a driver it answers 0, so the
    // steps that only mark still succeed.
    int Mark(uint16_t tag) {
        return g_driver ? g_driver->PutBuffer(tag, ORV_PUT_LONG, reinterpret_cast<void*>(static_cast<intptr_t>(m_page)))
                        : 0;
    }

    volatile LONG m_refs = 1;
    // Number of the page begun last in this batch, 0 before the first.
    int m_page = 0;
    // Bytes of the current page already written to the stream.
    uint32_t m_written = 0;
    int m_adjusted = 0;
};
}  // namespace

// The caller owns the first reference of the new core. A null out is refused without a note; with
// "failCreate" *out is cleared and the failure is noted.
extern "C" HRESULT __stdcall CreateISISCore(IISISCore** out) {
    if (!out) return E_INVALIDARG;
    if (Setting("failCreate", 0)) {
        *out = nullptr;
        Note("CreateISISCore failed");
        return E_FAIL;
    }
    *out = new CoreDouble();
    Note("CreateISISCore");
    return S_OK;
}

// The lock ends with the return, but the pointer leads into the live record. Copy the text before
// another call is noted or the record is reset.
extern "C" const char* __stdcall CoreDoubleRecord() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_record.c_str();
}

// Clears what tests set and what was recorded or counted. The stored driver, the live object count
// and an existing core's page position stay.
extern "C" void __stdcall CoreDoubleReset() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_record.clear();
    g_settings.clear();
    g_texts.clear();
    g_hookCalls.clear();
}

// A null text removes the key and makes the operation fail again, while an empty text leaves it
// answering with a list of one empty entry.
extern "C" void __stdcall CoreDoubleSetText(const char* key, const char* text) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (text) g_texts[key] = text;
    else g_texts.erase(key);
}

// An operation that wasn't called since the last reset gives 0.
extern "C" int __stdcall CoreDoubleHookCalls(const char* op) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_hookCalls.find(op);
    return it == g_hookCalls.end() ? 0 : it->second;
}

// Covers the lists and the scanner information, not the core itself, whose end shows as "Release
// core" in the record.
extern "C" int __stdcall CoreDoubleLiveObjects() { return static_cast<int>(g_liveEnums); }

extern "C" void __stdcall CoreDoubleSet(const char* key, int value) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_settings[key] = value;
}

// Null before NewDriver and after EndDriver. No reference is added, so the caller must not release
// it.
extern "C" IOrvPxnDriver* __stdcall CoreDoubleDriver() { return g_driver; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
