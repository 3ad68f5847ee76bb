// The tag and choice message handlers: each message reaches the tag object
// of its tag, or the default handling for a tag the core does not know.
#include <algorithm>
#include <string>

#include "CoreConfig.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "MessageHandlers.h"
#include "ProcessProbes.h"
#include "TagAccess.h"
#include "TagCtrl.h"
#include "Tags.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {

using namespace orv::isis;

// The refused tags' ISIS names for numbers the shared list names by meaning.
constexpr WORD TAG_USER126 = TAG_DETECTED_IMAGE_XOFFSET;  // 1926
constexpr WORD TAG_USER42 = TAG_RECOGNIZED_ANGLE;         // 1841
constexpr WORD TAG_USER30 = TAG_SCANNED_PAGE_COUNT;       // 1829
constexpr WORD TAG_USER31 = TAG_FEED_COUNT;               // 1830
constexpr WORD TAG_ENDORSER_PRINTTYPE = 4204;
constexpr WORD TAG_USER93 = TAG_DROPOUT_RGB;    // 1892
constexpr WORD TAG_USER94 = TAG_DROPOUT_RANGE;  // 1893
constexpr WORD TAG_USER28 = TAG_COLOR_ENHANCE;  // 1823
constexpr WORD TAG_USER49 = TAG_TEXT_ENHANCE_MODE;  // 1848

// Tags without an object that the default handling must not answer either.
constexpr WORD kRefusedTags[] = {
    TAG_JOBSEPDETECTED, TAG_LASTPAGE_SIDE, TAG_LASTPAGE_ENDORSER, TAG_BARDATA_TYPE, TAG_BARDATA_XPOSITION,
    TAG_BARDATA_YPOSITION, TAG_BARDATA_WIDTH, TAG_BARDATA_LENGTH, TAG_BARDATA_TEXT, TAG_USER126, TAG_USER42,
    TAG_USER30, TAG_USER31, TAG_DOCUMENT_PLACE, TAG_INTERNAL_MANUALFEED, TAG_ENDORSER_PRINTTYPE, TAG_USER93,
    TAG_USER94, TAG_USER28, TAG_DROPOUT, TAG_TEXT_ENHANCE, TAG_USER49, TAG_DETECTPAGETYPE,
};

// A linear search is enough for this short list, and it runs only after the tag lookup has failed.
bool IsRefused(WORD tag) { return std::find(std::begin(kRefusedTags), std::end(kRefusedTags), tag) != std::end(kRefusedTags); }

bool IsWrite(WORD msg) {
    return msg == PIX_TAG_SET_LONG || msg == PIX_TAG_SET_RATIONAL || msg == PIX_TAG_SET_ASCII ||
           msg == PIX_TAG_SET_LENGTH;
}

// Messages that only the default handling answers while a scan runs.
bool HasScanningTest(WORD msg, WORD tag) {
    // The messages left out here, such as the length, type, flags, default and choice queries, go
    // on to the tag objects even during a scan.
    switch (msg) {
        case PIX_TAG_GET_LONG:
        case PIX_TAG_GET_RATIONAL:
        case PIX_TAG_GET_ASCII:
        case PIX_TAG_SET_ASCII:
        case PIX_TAG_SET_RATIONAL:
        case PIX_TAG_SET_LENGTH:
        case PIX_TAG_SET_DEFAULT:
            return true;
        case PIX_TAG_SET_LONG:
            // TAG_SCANAHEAD may still be written as a long while a scan runs; a long written to
            // another tag may not.
            return tag != TAG_SCANAHEAD;
        default:
            return false;
    }
}

// Maps each message number to one method of the tag object, all with the same argument list. A new
// message needs a case here, or it ends as kBadArgument without reaching the object.
int CallOperation(CTagCtrl* tag, ORV_TAG_ARGS) {
    switch (msg) {
        case PIX_TAG_GET_LONG: return tag->GetLong(ORV_TAG_PASS);
        case PIX_TAG_GET_RATIONAL: return tag->GetRational(ORV_TAG_PASS);
        case PIX_TAG_GET_ASCII: return tag->GetAscii(ORV_TAG_PASS);
        case PIX_TAG_GET_LENGTH: return tag->GetLength(ORV_TAG_PASS);
        case PIX_TAG_GET_TWAININFO: return tag->GetTwainInfo(ORV_TAG_PASS);
        case PIX_TAG_SET_ASCII: return tag->SetAscii(ORV_TAG_PASS);
        case PIX_TAG_SET_LONG: return tag->SetLong(ORV_TAG_PASS);
        case PIX_TAG_SET_RATIONAL: return tag->SetRational(ORV_TAG_PASS);
        case PIX_TAG_SET_LENGTH: return tag->SetLength(ORV_TAG_PASS);
        case PIX_TAG_GET_LONG_DEF: return tag->GetLongDefault(ORV_TAG_PASS);
        case PIX_TAG_GET_RATIONAL_DEF: return tag->GetRationalDefault(ORV_TAG_PASS);
        case PIX_TAG_GET_ASCII_DEF: return tag->GetAsciiDefault(ORV_TAG_PASS);
        case PIX_TAG_GET_LENGTH_DEF: return tag->GetLengthDefault(ORV_TAG_PASS);
        case PIX_TAG_SET_DEFAULT: return tag->SetDefault(ORV_TAG_PASS);
        case PIX_TAG_GET_FLAGS: return tag->GetFlags(ORV_TAG_PASS);
        case PIX_TAG_GET_TYPE: return tag->GetType(ORV_TAG_PASS);
        case PIX_CHOICE_GET_COUNT: return tag->ChoiceGetCount(ORV_TAG_PASS);
        case PIX_CHOICE_GET_LONG: return tag->ChoiceGetLong(ORV_TAG_PASS);
        case PIX_CHOICE_GET_RATIONAL: return tag->ChoiceGetRational(ORV_TAG_PASS);
        case PIX_CHOICE_GET_ASCII: return tag->ChoiceGetAscii(ORV_TAG_PASS);
        case PIX_CHOICE_GET_ASCII_LEN: return tag->ChoiceGetAsciiLength(ORV_TAG_PASS);
        case PIX_CHOICE_GET_FLAGS: return tag->ChoiceGetFlags(ORV_TAG_PASS);
        default: return kBadArgument;
    }
}

}  // namespace

// Settles a message in a fixed order: the call-back slot, the scan test, TAG_ALL, then the tag
// object. The return value is the ISIS result, while *passOn tells the caller whether the default
// handling is to run as well. The exits before *passOn is cleared leave it as the caller set it.
ORV_MESSAGE_HANDLER(OnTagMessage) {
    if (core->GetFeeder() == nullptr) return kOutOfMemory;
    const WORD tagNumber = TagOf(p1);
    // The host's call-back slot is called with whatever it holds: only the
    // feeder control writes it (straight to the host), never an application.
    if (tagNumber == TAG_PANEL_CANCEL_CALLBACK && IsWrite(msg)) {
        *passOn = 0;
        LogTrace("PIX_ERR_BADTAG");
        return kNoSuchTag;
    }
    // This test must come before *passOn is set to 0: returning with the caller's value untouched
    // is what leaves the message to the default handling during a scan.
    if (HasScanningTest(msg, tagNumber) && core->IsScanning()) {
        LogTrace("Scanning...");
        return 0;
    }
    *passOn = 0;
    // For these two messages p2 has to be non-zero, so a zero is refused before a tag object sees
    // it.
    if ((msg == PIX_TAG_GET_RATIONAL || msg == PIX_TAG_GET_ASCII) && p2 == 0) return kBadArgument;
    // TAG_ALL stands for the whole tag list. Three messages have a meaning for it: the number at
    // an index, the size of the list and the reset. Others fall through to the ordinary lookup.
    if (tagNumber == TAG_ALL) {
        if (msg == PIX_TAG_GET_LONG) return core->GetTagNumberByIndex(p1, p2);
        if (msg == PIX_TAG_GET_LENGTH) return core->get_tags_size(reinterpret_cast<LONG*>(p2));
        if (msg == PIX_TAG_SET_DEFAULT) return core->ResetAllTags(msg, p1, p2, next);
    }
    CTagCtrl* tag = core->GetTag(tagNumber);
    if (tag == nullptr) {
        // A tag such as TAG_DROPOUT that has no object ends here with kNoSuchTag and *passOn 0. A
        // number that is also absent from kRefusedTags gets the same result but with *passOn 1, so
        // the next handler may still know it.
        if (!IsRefused(tagNumber)) *passOn = 1;
        LogTrace("PIX_ERR_BADTAG");
        return kNoSuchTag;
    }
    const int result = CallOperation(tag, ORV_TAG_PASS);
    LogTagResult(result, kTagHandlerFile, __LINE__);
    return result;
}

// Choice messages can share the tag path because CallOperation covers both families, and the scan
// test lets them through.
ORV_MESSAGE_HANDLER(OnChoiceMessage) { return OnTagMessage(core, msg, p1, p2, next, passOn); }

// A file of changed defaults replaces the reset: its values are restored as
// a settings file would be.
int CISIS::ResetAllTags(WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next) {
    std::string section;
    std::string path;
    // When such a file is set, this branch returns early: neither the feeder nor the next handler
    // receives the reset message, and the document place is not reset here. The result of the
    // restore goes back to the caller, unlike the plain reset below, which returns 0.
    if (CoreConfig().IsChangeDefault(&section, &path)) {
        LogTrace("IsChangeDefault(%s, %s) true", section.c_str(), path.c_str());
        const int result = RestoreTagsFromFile(section.c_str(), path.c_str(), next);
        // Scan-ahead is switched on after the restore, so that a value from the file does not
        // overwrite it. It needs all three: a restore without error, a non-zero setting and the
        // loaded TWAIN bridge.
        if (result == 0 && CoreConfig().GetInt(kSmp396) != 0 && IsTwainBridgeLoaded()) {
            DeviceSetLong(CTagTarget::Feeder(m_feeder), TAG_SCANAHEAD, 1);
        }
        return result;
    }
    // The feeder is reset before the next handler. Each result is logged and then dropped, so a
    // missing feeder or a failed reset does not stop the other steps.
    int result = m_feeder ? m_feeder->DrvSend(msg, p1, p2) : kBadArgument;
    LogTagResult(result, kTagHandlerFile, __LINE__);
    result = next ? next->HandleMessage(msg, p1, p2) : kBadArgument;
    LogTagResult(result, kTagHandlerFile, __LINE__);
    // Place 0 means automatic, so the scan control, the panel and the driver module's side lists
    // follow the reset.
    SetDocumentPlace(0);
    return 0;
}

}  // namespace orv::core
