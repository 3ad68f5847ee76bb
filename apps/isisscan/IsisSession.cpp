/*
 * Drives one scanner driver by messages. Open loads the runtime, starts the driver and links a
 * mini driver behind it; only then can tags be read or set and pages pulled. ReadPage opens stack,
 * page and zone in turn, hands the data to a sink piece by piece and closes the three in reverse.
 * Tag values that reach the mini driver land in one process-wide map, which Format and IsJpeg
 * consult before they ask the driver itself. Close undoes Open and also runs from the destructor.
 */
#include "IsisSession.h"

#include <cstdio>
#include <cstring>

#include "Options.h"
#include "orv/IsisErrors.h"

namespace isisscan {

using namespace orv;
using namespace orv::isis;
namespace rt = orv::isis::runtime;

namespace {
constexpr uint16_t kReadChunk = 8192;  // bytes per PIX_DRV_DATA
constexpr uint16_t kReadWait = 42;     // the wait word the drivers of this system expect
constexpr size_t kTextMax = 1024;      // bytes of a tag's text value
constexpr int kChoicesShown = 32;

// Messages carry addresses as 32-bit integers, so an address survives this whole only in a 32-bit
// process.
int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

template <typename Fn>
Fn Ordinal(HMODULE module, int ordinal) {
    // MAKEINTRESOURCEA makes GetProcAddress look the function up by number instead of name; the
    // result is null when the module has no such export.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

// The mini driver behind the scanned driver: keeps the tag values of the page.
int32_t ORV_STDCALL MiniDriver(uint32_t, uint32_t message, int32_t p1, int32_t p2) {
    const uint16_t msg = static_cast<uint16_t>(message);
    auto& tags = IsisSession::ReceivedTags();
    if (msg == PIX_TAG_SET_LONG) {
        tags[TagOf(p1)] = p2;
    } else if (msg == PIX_TAG_SET_RATIONAL && p2) {
        // A rational comes as the address of a numerator and a denominator and is kept as a whole
        // quotient: 600/2 is stored as 300. A zero denominator keeps the numerator.
        const auto* pair = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(p2));
        tags[TagOf(p1)] = pair[1] ? pair[0] / pair[1] : pair[0];
    }
    return kOk;
}
}  // namespace

// Static because MiniDriver is a plain callback with no session at hand. Sessions in one process
// therefore share the map, and each ReadPage empties it.
std::map<uint16_t, int32_t>& IsisSession::ReceivedTags() {
    static std::map<uint16_t, int32_t> tags;
    return tags;
}

IsisSession::~IsisSession() { Close(); }

int IsisSession::Open(const std::string& driver) {
    m_runtime = LoadLibraryA(rt::kDefaultLibrary);
    if (!m_runtime) return kLibraryLoadFailed;
    m_load = Ordinal<rt::PixDrvLoadFn>(m_runtime, rt::kOrdLoad);
    m_init = Ordinal<rt::PixDrvInitializeFn>(m_runtime, rt::kOrdInitialize);
    m_unload = Ordinal<rt::PixDrvUnloadFn>(m_runtime, rt::kOrdUnload);
    // An early return leaves the library handles in their members, where Close finds and frees
    // them.
    if (!m_load || !m_init || !m_unload) return kLibraryLoadFailed;
    m_kitRuntime = LoadLibraryA(rt::kKitRuntimeLibrary);
    // This library is optional: without it, or without its export, Open simply goes on.
    if (m_kitRuntime) {
        auto allow = reinterpret_cast<rt::PixDrvLoadAllowAllFn>(
            reinterpret_cast<void*>(GetProcAddress(m_kitRuntime, "PixDrvLoadAllowAll")));
        if (allow) allow();
    }
    int rc = m_load(nullptr, driver.c_str(), &m_driver, kLoadByName);
    if (rc != kOk) {
        // A null entry is how Send and Close know that there is no driver, so a failed load must
        // not leave a half-filled handle.
        std::memset(&m_driver, 0, sizeof m_driver);
        return rc;
    }
    rc = m_init(&m_driver, nullptr, 0);
    if (rc != kOk) {
        m_unload(&m_driver);
        return rc;
    }
    return LinkMiniDriver();
}

int IsisSession::LinkMiniDriver() {
    // Loaded by the address of its entry function rather than by name. Each step runs only if the
    // one before succeeded, and m_linked records whether the driver was told of it, so that Close
    // knows whether to unlink.
    int rc = m_load(nullptr, reinterpret_cast<const void*>(&MiniDriver), &m_mini, kLoadByEntry);
    if (rc == kOk) rc = m_init(&m_mini, nullptr, 0);
    if (rc == kOk) rc = Send(PIX_DRV_SETNEXT, Ptr(&m_mini), 0);
    m_linked = rc == kOk;
    return rc;
}

void IsisSession::Close() {
    if (m_driver.entry) {
        // The order matters: the driver lets go of the mini driver before either is unloaded, and
        // the libraries are freed last because m_unload points into the runtime.
        if (m_linked) Send(PIX_DRV_SETNEXT, 0, 0);
        m_unload(&m_driver);
    }
    if (m_mini.entry) m_unload(&m_mini);
    m_linked = false;
    if (m_kitRuntime) FreeLibrary(m_kitRuntime);
    if (m_runtime) FreeLibrary(m_runtime);
    m_kitRuntime = m_runtime = nullptr;
}

int IsisSession::Send(uint16_t msg, int32_t p1, int32_t p2) {
    // Without a loaded driver each message fails here, so the methods built on Send report an
    // error or an empty result instead of calling through null.
    if (!m_driver.entry) return kBadArgument;
    return m_driver.entry(m_driver.data, msg, p1, p2);
}

int IsisSession::SetTag(uint16_t tag, uint16_t index, const std::string& value) {
    uint32_t type = 0;
    // The driver's own type for the tag decides how the text is read, so a tag without a type is
    // refused before the value is looked at.
    int rc = Send(PIX_TAG_GET_TYPE, MakeTagArg(tag, index), Ptr(&type));
    if (rc != kOk) return rc;
    type &= 0xFFFF;  // a 16-bit answer
    if (type == kTagTypeAscii) return Send(PIX_TAG_SET_ASCII, MakeTagArg(tag, index), Ptr(value.c_str()));
    int32_t n = 0, d = 1;
    if (!ParseNumber(value, &n, &d)) return kBadArgument;
    if (type == kTagTypeRational) {
        int32_t pair[2] = {n, d};
        return Send(PIX_TAG_SET_RATIONAL, MakeTagArg(tag, index), Ptr(pair));
    }
    // A long tag cannot hold a fraction: n = 5 with d = 2 is sent as 2.
    return Send(PIX_TAG_SET_LONG, MakeTagArg(tag, index), d == 1 ? n : n / d);
}

std::string IsisSession::ValueText(uint16_t tag, uint16_t type) {
    if (type == kTagTypeAscii) {
        int32_t length = 0;
        if (Send(PIX_TAG_GET_LENGTH, tag, Ptr(&length)) != kOk || length < 0) length = 0;
        // The reported length plus kTextMax zero bytes: there is room to spare when the driver
        // reports no length or one that is short, and the zeros end the text.
        std::vector<char> buf(static_cast<size_t>(length) + kTextMax, '\0');
        if (Send(PIX_TAG_GET_ASCII, tag, Ptr(buf.data())) != kOk) return "?";
        return "\"" + std::string(buf.data()) + "\"";
    }
    if (type == kTagTypeRational) {
        int32_t pair[2] = {0, 1};
        if (Send(PIX_TAG_GET_RATIONAL, tag, Ptr(pair)) != kOk) return "?";
        return pair[1] == 1 ? std::to_string(pair[0]) : std::to_string(pair[0]) + "/" + std::to_string(pair[1]);
    }
    int32_t v = 0;
    if (Send(PIX_TAG_GET_LONG, tag, Ptr(&v)) != kOk) return "?";
    return std::to_string(v);
}

std::string IsisSession::ChoicesText(uint16_t tag, uint16_t type) {
    uint32_t count = 0;
    if (Send(PIX_CHOICE_GET_COUNT, tag, Ptr(&count)) != kOk) return "";
    count &= 0xFFFF;
    int32_t low = 0, high = 0, step = 0;
    // A driver that answers step, low and high describes a range, shown for instance as "50..600
    // step 1". If one of the three is refused, the choices are listed singly instead.
    if (type != kTagTypeAscii && Send(PIX_CHOICE_GET_LONG, MakeTagArg(tag, kChoiceStep), Ptr(&step)) == kOk &&
        Send(PIX_CHOICE_GET_LONG, MakeTagArg(tag, kChoiceLow), Ptr(&low)) == kOk &&
        Send(PIX_CHOICE_GET_LONG, MakeTagArg(tag, kChoiceHigh), Ptr(&high)) == kOk)
        return std::to_string(low) + ".." + std::to_string(high) + " step " + std::to_string(step);
    if (count == 0) return "any";
    std::string out;
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kChoicesShown); ++i) {
        if (!out.empty()) out += ", ";
        if (type == kTagTypeAscii) {
            std::vector<char> buf(kTextMax, '\0');
            uint32_t length = 0;
            // The length must leave space for the ending zero: 1023 fits the buffer, 1024 does
            // not. A text that is too long, or a failed answer, ends the list there.
            if (Send(PIX_CHOICE_GET_ASCII_LEN, MakeTagArg(tag, static_cast<uint16_t>(i)), Ptr(&length)) != kOk ||
                (length & 0xFFFF) >= kTextMax ||
                Send(PIX_CHOICE_GET_ASCII, MakeTagArg(tag, static_cast<uint16_t>(i)), Ptr(buf.data())) != kOk)
                break;
            out += "\"" + std::string(buf.data()) + "\"";
        } else if (type == kTagTypeRational) {
            int32_t pair[2] = {0, 1};
            if (Send(PIX_CHOICE_GET_RATIONAL, MakeTagArg(tag, static_cast<uint16_t>(i)), Ptr(pair)) != kOk) break;
            out += pair[1] == 1 ? std::to_string(pair[0]) : std::to_string(pair[0]) + "/" + std::to_string(pair[1]);
        } else {
            int32_t v = 0;
            if (Send(PIX_CHOICE_GET_LONG, MakeTagArg(tag, static_cast<uint16_t>(i)), Ptr(&v)) != kOk) break;
            out += std::to_string(v);
        }
    }
    // With 33 choices the first 32 are listed and this marks the rest.
    if (count > static_cast<uint32_t>(kChoicesShown)) out += ", ...";
    return out;
}

int IsisSession::GetLong(uint16_t tag, int32_t* value) {
    const uint16_t type = TagType(tag);
    // TagType gives 0 for any failed type query, so whatever the driver's reason was, the caller
    // sees kNoSuchTag.
    if (type == 0) return kNoSuchTag;
    if (type == kTagTypeRational) {
        int32_t pair[2] = {0, 1};
        const int rc = Send(PIX_TAG_GET_RATIONAL, tag, Ptr(pair));
        // Whole division drops the fraction, and a zero denominator yields the numerator, as in
        // MiniDriver.
        if (rc == kOk) *value = pair[1] ? pair[0] / pair[1] : pair[0];
        return rc;
    }
    if (type == kTagTypeAscii) return kBadArgument;
    return Send(PIX_TAG_GET_LONG, tag, Ptr(value));
}

int IsisSession::SetLong(uint16_t tag, int32_t value) {
    const uint16_t type = TagType(tag);
    if (type == 0) return kNoSuchTag;
    if (type == kTagTypeRational) {
        int32_t pair[2] = {value, 1};
        return Send(PIX_TAG_SET_RATIONAL, tag, Ptr(pair));
    }
    if (type == kTagTypeAscii) return kBadArgument;
    return Send(PIX_TAG_SET_LONG, tag, value);
}

uint16_t IsisSession::TagType(uint16_t tag) {
    uint32_t type = 0;
    if (Send(PIX_TAG_GET_TYPE, tag, Ptr(&type)) != kOk) return 0;
    return static_cast<uint16_t>(type & 0xFFFF);
}

std::vector<uint16_t> IsisSession::TagNumbers() {
    std::vector<uint16_t> numbers;
    int32_t count = 0;
    // TAG_ALL works as the list of tags: its length is the number of tags, and its value at index
    // i is the number of the i-th one. An entry that cannot be read is left out.
    if (Send(PIX_TAG_GET_LENGTH, TAG_ALL, Ptr(&count)) != kOk || count <= 0) return numbers;
    for (int32_t i = 0; i < count; ++i) {
        int32_t tag = 0;
        if (Send(PIX_TAG_GET_LONG, MakeTagArg(TAG_ALL, static_cast<uint16_t>(i)), Ptr(&tag)) == kOk)
            numbers.push_back(static_cast<uint16_t>(tag));
    }
    return numbers;
}

std::vector<std::string> IsisSession::ListTags() {
    std::vector<std::string> lines;
    int32_t count = 0;
    if (Send(PIX_TAG_GET_LENGTH, 0, Ptr(&count)) != kOk || count <= 0) return lines;
    for (int32_t i = 0; i < count; ++i) {
        int32_t tag = 0;
        if (Send(PIX_TAG_GET_LONG, MakeTagArg(0, static_cast<uint16_t>(i)), Ptr(&tag)) != kOk) continue;
        uint32_t type = 0;
        if (Send(PIX_TAG_GET_TYPE, tag, Ptr(&type)) != kOk) continue;
        type &= 0xFFFF;
        // A type that is neither ascii nor rational is shown as long, and ValueText and
        // ChoicesText read it as one too.
        const char* typeName = type == kTagTypeAscii ? "ascii" : type == kTagTypeRational ? "rational" : "long";
        char head[64];
        std::snprintf(head, sizeof head, "%5d %-8s ", static_cast<int>(tag), typeName);
        lines.push_back(head + ValueText(static_cast<uint16_t>(tag), static_cast<uint16_t>(type)) + "  choices: " +
                        ChoicesText(static_cast<uint16_t>(tag), static_cast<uint16_t>(type)));
    }
    return lines;
}

int IsisSession::PageLoaded(bool* loaded) {
    // Starts as "no page", so a driver that reports success without writing an answer does not
    // count as loaded.
    int32_t answer = kStackNoPage;
    const int rc = Send(PIX_DRV_STACK, 1, Ptr(&answer));
    *loaded = rc == kOk && answer == kStackPageLoaded;
    return rc;
}

int IsisSession::ReadPage(const PageSink& sink, volatile LONG* cancel, const std::function<bool()>& cancelBeforeData) {
    // Tags left from the page before would otherwise win over the driver's current values in
    // TagLong.
    ReceivedTags().clear();
    // Zeroed so that the closing steps below can tell by the entry which of the three were opened,
    // wherever the chain stopped.
    PixDrvHandle stack{}, page{}, zone{};
    int rc = Send(PIX_DRV_NSTACK, 0, Ptr(&stack));
    if (rc == kOk) rc = stack.entry(stack.data, PIX_DRV_NPAGE, 0, Ptr(&page));
    if (rc == kOk) rc = page.entry(page.data, PIX_DRV_NZONE, 0, Ptr(&zone));
    if (rc == kOk && cancelBeforeData && cancelBeforeData()) rc = kCancelled;
    if (rc == kOk) rc = zone.entry(zone.data, PIX_DRV_FORWARD, 0, 0);
    if (rc == kOk) rc = zone.entry(zone.data, PIX_DRV_NDATA, 0, 0);
    std::vector<uint8_t> chunk(kReadChunk);
    while (rc == kOk) {
        // Looked at before each piece, so a sink that sets the flag still has its current piece
        // written, and the page ends on the next pass.
        if (cancel && *cancel) {
            rc = kCancelled;
            break;
        }
        const int32_t n = zone.entry(zone.data, PIX_DRV_DATA, MakeDataArg(kReadChunk, kReadWait), Ptr(chunk.data()));
        // A negative answer ends the loop. The end of the zone is the normal finish and leaves rc
        // at kOk; any other code becomes the result. An answer of 0 goes to the sink as an empty
        // piece and reading continues.
        if (n < 0) {
            const int code = DataErrorCode(n);
            if (code != kEndOfZone) rc = code;
            break;
        }
        if (!sink(chunk.data(), static_cast<size_t>(n))) {
            rc = kSinkFailed;
            break;
        }
    }
    // A cancelled page ends its batch before it is closed: closing it first
    // would wait for the rest of the page (the unit read to its end).
    if (rc == kCancelled) ClearScanAhead();
    // Innermost first. The answers are ignored so that rc keeps the reason the page ended.
    if (zone.entry) zone.entry(zone.data, PIX_DRV_EZONE, 0, 0);
    if (page.entry) page.entry(page.data, PIX_DRV_EPAGE, 0, 0);
    if (stack.entry) stack.entry(stack.data, PIX_DRV_ESTACK, 0, 0);
    return rc;
}

// A tag the mini driver received for the page, else the driver's value now.
int32_t IsisSession::TagLong(uint16_t tag, int32_t fallback) {
    const auto& tags = ReceivedTags();
    const auto it = tags.find(tag);
    if (it != tags.end()) return it->second;
    int32_t v = fallback;
    uint32_t type = 0;
    if (Send(PIX_TAG_GET_TYPE, tag, Ptr(&type)) != kOk) return fallback;
    if ((type & 0xFFFF) == kTagTypeRational) {
        int32_t pair[2] = {fallback, 1};
        if (Send(PIX_TAG_GET_RATIONAL, tag, Ptr(pair)) != kOk) return fallback;
        // Unlike a value from the mini driver, a zero denominator here gives the fallback.
        return pair[1] ? pair[0] / pair[1] : fallback;
    }
    if (Send(PIX_TAG_GET_LONG, tag, Ptr(&v)) != kOk) return fallback;
    return v;
}

PageFormat IsisSession::Format() {
    PageFormat f;
    f.width = static_cast<uint32_t>(TagLong(TAG_IMAGEWIDTH, 0));
    f.length = static_cast<uint32_t>(TagLong(TAG_IMAGELENGTH, 0));
    f.bitsPerSample = static_cast<uint16_t>(TagLong(TAG_BITSPERSAMPLE, 1));
    f.samplesPerPixel = static_cast<uint16_t>(TagLong(TAG_SAMPLESPERPIXEL, 1));
    // Used only when no photometric value can be had: three samples mean RGB, one bit means white
    // is zero, and the rest, such as 8-bit gray, black is zero. With bits and samples missing too,
    // both default to 1, which gives white is zero.
    const int32_t defaultPhotometric = f.samplesPerPixel == 3 ? kPhotometricRgb
                                       : f.bitsPerSample == 1 ? kPhotometricWhiteIsZero
                                                              : kPhotometricBlackIsZero;
    f.photometric = static_cast<uint16_t>(TagLong(TAG_PHOTOMETRICINTERPRETATION, defaultPhotometric));
    f.xdpi = static_cast<uint32_t>(TagLong(TAG_XRESOLUTION, 0));
    f.ydpi = static_cast<uint32_t>(TagLong(TAG_YRESOLUTION, 0));
    return f;
}

// Both JPEG values: the flatbed side sends 6 for its JPEG stream.
bool IsisSession::IsJpeg() {
    // A driver that gives no compression value counts as uncompressed.
    const int32_t compression = TagLong(TAG_COMPRESSION, kCompressionNone);
    return compression == kCompressionJpeg || compression == kCompressionOldJpeg;
}

int IsisSession::ClearScanAhead() { return Send(PIX_DRV_SCANAHEADCLEAR, 0, 0); }

}  // namespace isisscan
