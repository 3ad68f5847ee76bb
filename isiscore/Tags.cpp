/*
 * Handles the tags whose meaning depends on whether a flatbed stands beside the feeder, and routes
 * the simpler ones by kind. The document place in the driver module's store is the hub: reading
 * the scan type derives it from the place, setting the scan type can move the place, and a new
 * place updates the owner, the driver module's scan type and a page size that stands at the
 * maximum. Duplex and the automatic option live in the feeder's TAG_SCANTYPE and TAG_USER1, from
 * which the reads rebuild them and refresh the driver module's copy.
 */
#include "Tags.h"

#include <string>

#include "CoreConfig.h"
#include "CurrentCapability.h"
#include "InfoLog.h"
#include "ProcessProbes.h"
#include "TagEnums.h"
#include "core/PageSizes.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {

using namespace orv::isis;

// Shares one scale with the flatbed's 2 and the automatic 0; CScanType::SetLong tells these four
// values apart.
constexpr LONG kFeederScanTypeSimplex = 3;
constexpr LONG kFeederScanTypeDuplex = 4;
constexpr LONG kScanTypeFlatbed = 2;
constexpr LONG kPanelModeFlatbed = 2;
constexpr LONG kManualFeedPanel = 3;
constexpr LONG kFeederBit = 2;                 // TAG_FEEDER: a flatbed is there too
constexpr LONG kSenseMediumFlags = 0x40000;
constexpr WORD kSenseMediumType = kTagTypeLong;
constexpr LONG kSenseMediumTwainInfo = 0x0070103B;  // CAP_AUTOMATICSENSEMEDIUM in the low word
// Must agree with ChoiceGetLong, which answers the indexes 0 and 1.
constexpr WORD kSenseMediumChoices = 2;
constexpr int kNoSuchChoice = -4501;
constexpr LONG kAutoResolutionDpi = 300;

LONG* LongAt(LONG p2) { return reinterpret_cast<LONG*>(p2); }

// The core's own answer of a read: -4433 without room for it.
template <typename T>
int Answer(LONG p2, T value, BYTE* passOn) {
    *passOn = 0;
    // The width stored is that of T: a WORD writes two bytes and a LONG four, so T has to match
    // the room that the message's caller provides.
    if (p2 == 0) return kBadArgument;
    *reinterpret_cast<T*>(p2) = value;
    return 0;
}

// The feeder's TAG_USER1 and TAG_SCANTYPE for an automatic option value.
void WriteAutomaticOption(const CTagTarget& feeder, LONG value) {
    // CScanTypeAutomaticOption::GetLong reverses this mapping: TAG_USER1 non-zero reads as 2,
    // otherwise scan type 4 reads as 1, and anything else as 0. A change here needs the same
    // change there. Values outside 0 to 2 write nothing.
    switch (value) {
        case 0:
            DeviceSetLong(feeder, TAG_USER1, 0);
            DeviceSetLong(feeder, TAG_SCANTYPE, kFeederScanTypeSimplex);
            break;
        case 1:
            DeviceSetLong(feeder, TAG_USER1, 0);
            DeviceSetLong(feeder, TAG_SCANTYPE, kFeederScanTypeDuplex);
            break;
        case 2:
            DeviceSetLong(feeder, TAG_SCANTYPE, kFeederScanTypeSimplex);
            DeviceSetLong(feeder, TAG_USER1, 1);
            break;
        default:
            break;
    }
}

}  // namespace

// Converts the tag's value to the owner's numbering; the automatic place and any unknown value
// both become 0.
int PlaceOfDocumentPlace(LONG value) {
    if (value == kPlaceValueFlatbed) return 2;
    if (value == kPlaceValueFeeder) return 3;
    return 0;
}

// The feeder place gives simplex, 3, as the place alone says nothing about duplex.
// CScanType::SetLong writes the real scan type after it has moved the place.
LONG ScanTypeOfDocumentPlace(LONG value) {
    if (value == kPlaceValueFlatbed) return kScanTypeFlatbed;
    if (value == kPlaceValueFeeder) return kFeederScanTypeSimplex;
    return 0;
}

// Copies the feeder's value to the driver module once, in the form the kind names. An unreadable
// LONG or rational arrives as 0 or 0/1, and the answer is 0 whatever happens.
int RunInitKind(CTagCtrl& tag, InitKind kind) {
    const CTagTarget feeder = tag.FeederTarget();
    const CTagTarget driver = tag.DriverTarget();
    switch (kind) {
        case InitKind::LongCopy:
            DeviceSetLong(driver, tag.Tag(), DeviceGetLong(feeder, tag.Tag(), 0, 0));
            break;
        case InitKind::AsciiCopy:
            DeviceSetAscii(driver, tag.Tag(), DeviceGetAscii(feeder, tag.Tag()));
            break;
        case InitKind::RationalCopy:
            DeviceSetRational(driver, tag.Tag(), DeviceGetRational(feeder, tag.Tag(), Rational{0, 1}));
            break;
        default:
            break;
    }
    return 0;
}

// A case that breaks out of the switch ends in the default handling at the bottom; the others
// answer directly. *passOn is changed in one case only, the refusal of a flatbed tag.
int RouteMessage(CTagCtrl& tag, TagKind kind, ORV_TAG_ARGS) {
    switch (kind) {
        case TagKind::Feeder:
            return tag.SendFeeder(msg, p1, p2);
        case TagKind::Driver:
            return tag.SendDriver(msg, p1, p2);
        case TagKind::Side:
            // Without a flatbed the feeder is the sole side and answers itself; with one, the
            // default handling takes the message.
            if (!tag.FlatbedConnected()) return tag.SendFeeder(msg, p1, p2);
            break;
        case TagKind::FlatbedOnly:
            if (!tag.FlatbedConnected()) {
                *passOn = 0;
                return kNoSuchTag;
            }
            break;
        default:
            break;
    }
    return next ? next->HandleMessage(msg, p1, p2) : kBadArgument;
}

// --- CScannerID ------------------------------------------------------------

int CScannerID::Init() {
    // The joined text goes to the driver module alone, so the feeder keeps its plain id and a
    // repeated Init does not append twice.
    const std::string id = DeviceGetAscii(FeederTarget(), TAG_SCANNERID) + " " + CoreConfig().with_flatbed();
    DeviceSetAscii(DriverTarget(), TAG_SCANNERID, id);
    return 0;
}

// --- CDocumentPlace --------------------------------------------------------

CDocumentPlace::~CDocumentPlace() {
    // The loop variable is a reference, so each slot is emptied as well as released. The cast is
    // needed because a bare nullptr gives the template no list type to deduce.
    for (CEnumLong*& list : m_lists) ReplaceList(&list, static_cast<CEnumLong*>(nullptr));
}

// No reference is added: a caller that keeps the list or passes it on must add its own, as HandOut
// does.
IEnumLong* CDocumentPlace::List(bool combined) const { return m_lists[combined ? 0 : 1]; }

int CDocumentPlace::Init() {
    LogTrace("CDocumentPlace::Init() start");
    CEnumLong* combined = CEnumLong::Create({kPlaceValueAutomatic, kPlaceValueFlatbed, kPlaceValueFeeder},
                                           kPlaceValueAutomatic);
    CEnumLong* feederAlone = CEnumLong::Create({kPlaceValueFeeder}, kPlaceValueFeeder);
    // Both lists are checked before either slot is touched, so running out of memory leaves the
    // earlier lists in place and frees the one that was created.
    if (combined == nullptr || feederAlone == nullptr) {
        if (combined) combined->Release();
        if (feederAlone) feederAlone->Release();
        LogError("not enough memory %s %d", kTagsFile, __LINE__);
        return kOutOfMemory;
    }
    // The slot takes over the reference from Create, so there is no Release here; a second Init
    // releases the lists of the first.
    ReplaceList(&m_lists[0], combined);
    ReplaceList(&m_lists[1], feederAlone);
    // Uses the numbering of PlaceOfDocumentPlace: automatic, 0, with a flatbed, and the feeder, 3,
    // without.
    Owner()->SetDocumentPlace(FlatbedConnected() ? 0 : 3);
    LogTrace("CDocumentPlace::Init() end");
    return 0;
}

// The scan control, the panel mode and the driver module's scan type follow
// the new place; a page size and resolution that the driver module changed
// for the new side are written once more so that its dependants see them.
int CDocumentPlace::SetLong(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    const CTagTarget driver = DriverTarget();
    // The old place, page size and resolution have to be read before the send below, which may
    // change them; afterwards there would be nothing to compare with.
    const LONG before = DocumentPlace();
    const std::string pageSize = DeviceGetAscii(driver, TAG_PAGESIZE);
    const Rational resolution = DeviceGetRational(driver, TAG_XRESOLUTION, Rational{0, 1});

    const int result = SendDriver(msg, p1, p2);
    Owner()->SetDocumentPlace(PlaceOfDocumentPlace(p2));
    DeviceSetLong(driver, TAG_SCANTYPE, ScanTypeOfDocumentPlace(p2));

    const std::string pageSizeAfter = DeviceGetAscii(driver, TAG_PAGESIZE);
    if (pageSizeAfter != pageSize) DeviceSetAscii(driver, TAG_PAGESIZE, pageSizeAfter);
    const Rational resolutionAfter = DeviceGetRational(driver, TAG_XRESOLUTION, Rational{0, 1});
    if (!RationalsEqual(resolution.numerator, resolution.denominator, resolutionAfter.numerator,
                        resolutionAfter.denominator)) {
        DeviceSetRational(driver, TAG_XRESOLUTION, resolutionAfter);
    }
    // Setting the place it already has skips the refresh, since the side and its maximum stay the
    // same.
    if (p2 != before) RefreshMaximumSize();
    return result;
}

int CDocumentPlace::RestoreValue(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    // The message runs first, as the argument of the call, so FollowRestoredPlace sees the value
    // already restored.
    return FollowRestoredPlace(SendDriver(msg, p1, p2));
}

int CDocumentPlace::SetDefault(ORV_TAG_ARGS) {
    *passOn = 0;
    return FollowRestoredPlace(next ? next->HandleMessage(msg, p1, p2) : kBadArgument);
}

int CDocumentPlace::FollowRestoredPlace(int result) {
    // A restore or default message does not carry the new place, so it is read back from the
    // driver module. A place that cannot be read counts as 0, and PlaceOfDocumentPlace turns that
    // into the owner's number.
    Owner()->SetDocumentPlace(PlaceOfDocumentPlace(DocumentPlace()));
    RefreshMaximumSize();
    return result;
}

// The maximum size differs per side: a page size at the maximum is set
// again on both holders.
void CDocumentPlace::RefreshMaximumSize() {
    const std::string pageSize = DeviceGetAscii(DriverTarget(), TAG_PAGESIZE);
    const std::string translated = Owner()->TranslateText(kScannersMaximum);
    // The stored name may be the untranslated or the translated one; either counts as the maximum,
    // and the translated one is written back. Any other page size is left alone.
    if (pageSize != kScannersMaximum && pageSize != translated) return;
    DeviceSetAscii(DriverTarget(), TAG_PAGESIZE, translated);
    DeviceSetAscii(FeederTarget(), TAG_PAGESIZE, translated);
}

// --- CScanType -------------------------------------------------------------

bool CScanType::Locked() const {
    // One non-zero value among the three is enough to lock. Automatic option 2 sets TAG_USER1 to 1
    // and so locks the scan type, while a value that cannot be read counts as 0 and does not.
    return DeviceGetLong(FeederTarget(), TAG_USER1, 0, 0) != 0 ||
           DeviceGetLong(DriverTarget(), TAG_INTERNAL_MANUALFEED, 0, 0) != 0 ||
           DeviceGetLong(FeederTarget(), TAG_USER32, 0, 0) != 0;
}

int CScanType::GetLong(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    LogTrace("CScanType::GetLong() start");
    *passOn = 0;
    if (p2 == 0) return kBadArgument;
    // Starts from the caller's own value, which comes back unchanged if the place is none of the
    // three known ones.
    LONG value = *LongAt(p2);
    const LONG place = DocumentPlace();
    if (Locked()) {
        // A locked scan type reads as 0, with one exception: manual feed at the feeder place
        // reports the feeder's scan type as it stands.
        value = 0;
        if (DeviceGetLong(DriverTarget(), TAG_INTERNAL_MANUALFEED, 0, 0) != 0 && place == kPlaceValueFeeder) {
            value = DeviceGetLong(FeederTarget(), TAG_SCANTYPE, 0, 0);
        }
    } else if (place == kPlaceValueFlatbed) {
        value = kScanTypeFlatbed;
    } else if (place == kPlaceValueFeeder) {
        // Whatever is not duplex becomes simplex: a feeder that answers 0 or cannot be read gives
        // 3.
        value = DeviceGetLong(FeederTarget(), TAG_SCANTYPE, 0, 0) == kFeederScanTypeDuplex ? kFeederScanTypeDuplex
                                                                                          : kFeederScanTypeSimplex;
    } else if (place == kPlaceValueAutomatic) {
        // Duplex at the automatic place needs all three conditions; the feeder is asked last, and
        // not at all if one of the others fails. Otherwise the value is 0.
        const bool duplex = IsTwainBridgeLoaded() && CurrentCapability() == kCapDuplexEnabled &&
                            DeviceGetLong(FeederTarget(), TAG_SCANTYPE, 0, 0) == kFeederScanTypeDuplex;
        value = duplex ? kFeederScanTypeDuplex : 0;
    }
    *LongAt(p2) = value;
    // The read also refreshes the driver module's copy, and the result of that write is the
    // answer, even though the caller's value is already stored.
    const int result = SendDriver(PIX_TAG_SET_LONG, TAG_SCANTYPE, value);
    LogTagResult(result, kTagsFile, __LINE__);
    LogTrace("CScanType::GetLong() end");
    return result;
}

int CScanType::SetLong(ORV_TAG_ARGS) {
    *passOn = 0;
    // While locked, a new scan type is dropped without an error and neither side is written.
    if (Locked()) return 0;
    // With the TWAIN bridge loaded, the place follows the scan type only while the current
    // capability is kCapFeederEnabled; without the bridge it always may.
    const bool movePlace = !IsTwainBridgeLoaded() || CurrentCapability() == kCapFeederEnabled;
    CTagCtrl* place = Owner()->GetTag(TAG_DOCUMENT_PLACE);
    auto setPlace = [&](LONG value) {
        if (!movePlace || place == nullptr) return;
        BYTE placePassOn = 0;
        // Goes through the place's tag object rather than straight to the driver module, so that
        // whatever depends on the place follows too. The separate flag keeps that call from
        // touching the caller's passOn.
        place->SetLong(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, value, next, &placePassOn);
    };
    const CTagTarget feeder = FeederTarget();
    switch (p2) {
        case 0:
            setPlace(kPlaceValueAutomatic);
            // Applies the stored option to the feeder again: option 1, for example, writes
            // TAG_USER1 0 and scan type 4.
            WriteAutomaticOption(feeder, DeviceGetLong(DriverTarget(), TAG_FEEDER_AUTOMATIC_OPTION, 0, 0));
            break;
        case kScanTypeFlatbed:
            setPlace(kPlaceValueFlatbed);
            break;
        case kFeederScanTypeSimplex:
        case kFeederScanTypeDuplex:
            setPlace(kPlaceValueFeeder);
            DeviceSetLong(feeder, TAG_SCANTYPE, p2);
            break;
        default:
            break;
    }
    // Has to come after setPlace, because CDocumentPlace::SetLong writes the place's own scan
    // type. For p2 = 4 the driver module gets 3 first and then 4; in the reverse order duplex
    // would be lost there.
    return SendDriver(msg, p1, p2);
}

// Applies one message to a group of values that belong together: the place, the automatic option,
// the feeder's scan type and the tag itself. Failures of the first three are logged, and the
// answer is that of the last.
int CScanType::SaveLike(ORV_TAG_ARGS, bool restore) {
    *passOn = 0;
    // A restore uses the place's object so that the owner and the maximum page size follow the
    // restored place. Saving changes no value, so a plain message to the driver module is enough.
    CTagCtrl* place = restore ? Owner()->GetTag(TAG_DOCUMENT_PLACE) : nullptr;
    if (place) {
        BYTE placePassOn = 0;
        place->RestoreValue(PIX_TAG_RESTORE_VALUE, TAG_DOCUMENT_PLACE, 0, next, &placePassOn);
    } else {
        LogTagResult(SendDriver(msg, TAG_DOCUMENT_PLACE, 0), kTagsFile, __LINE__);
    }
    LogTagResult(SendDriver(msg, TAG_FEEDER_AUTOMATIC_OPTION, 0), kTagsFile, __LINE__);
    LogTagResult(SendFeeder(msg, TAG_SCANTYPE, 0), kTagsFile, __LINE__);
    return SendDriver(msg, p1, p2);
}

// --- CScanTypeAutomaticOption ----------------------------------------------


int CScanTypeAutomaticOption::GetLong(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    *passOn = 0;
    if (p2 == 0) return kBadArgument;
    LONG value = 0;
    // TAG_USER1 has priority: if it is set, the answer is 2 even when the feeder's scan type is
    // duplex.
    if (DeviceGetLong(FeederTarget(), TAG_USER1, 0, 0) != 0) {
        value = 2;
    } else if (DeviceGetLong(FeederTarget(), TAG_SCANTYPE, 0, 0) == kFeederScanTypeDuplex) {
        value = 1;
    }
    *LongAt(p2) = value;
    // A failure to update the driver module is logged and the read still succeeds, unlike in
    // CScanType::GetLong.
    LogTagResult(SendDriver(PIX_TAG_SET_LONG, TAG_FEEDER_AUTOMATIC_OPTION, value), kTagsFile, __LINE__);
    return 0;
}

int CScanTypeAutomaticOption::SetLong(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    WriteAutomaticOption(FeederTarget(), p2);
    return SendDriver(msg, p1, p2);
}

// --- CManualFeed -------------------------------------------------------------

int CManualFeed::WithPanelMode(ORV_TAG_ARGS) {
    (void)passOn;
    // Both sides get the same value under different tags: the feeder under the tag in p1, the
    // default handling under TAG_INTERNAL_MANUALFEED. A feeder failure is logged and does not stop
    // the second step.
    LogTagResult(SendFeeder(msg, p1, p2), kTagsFile, __LINE__);
    return next ? next->HandleMessage(msg, TAG_INTERNAL_MANUALFEED, p2) : kBadArgument;
}

int CManualFeed::SetLong(ORV_TAG_ARGS) {
    *passOn = 0;
    const LONG place = DocumentPlace();
    // The panel value is not passed on as 3. At the feeder place it changes nothing; elsewhere the
    // feeder's manual feed goes off and the internal tag becomes 2.
    if (p2 == kManualFeedPanel) {
        if (place == kPlaceValueFeeder) return 0;
        DeviceSetLong(FeederTarget(), TAG_MANUALFEED, 0);
        DeviceSetLong(DriverTarget(), TAG_INTERNAL_MANUALFEED, kPanelModeFlatbed);
        return 0;
    }
    const int result = WithPanelMode(ORV_TAG_PASS);
    // Must follow WithPanelMode, which has just given the feeder the value. Setting 1 away from
    // the feeder place thus ends with 0 in the feeder and 1 sent to the internal tag.
    if (place != kPlaceValueFeeder) DeviceSetLong(FeederTarget(), TAG_MANUALFEED, 0);
    return result;
}

// --- CTagFeeder --------------------------------------------------------------

int CTagFeeder::GetLong(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    if (p2 == 0) return kBadArgument;
    const int result = SendFeeder(msg, p1, p2);
    // Adds the bit and keeps the others: a feeder answer of 1 becomes 3.
    if (FlatbedConnected()) *LongAt(p2) |= kFeederBit;
    return result;
}

// --- CAutoResolution ---------------------------------------------------------

int CAutoResolution::SetLong(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    // Switching on sets both resolutions to 300/1 on both holders before the feeder gets the tag
    // itself; switching off leaves the resolutions as they are.
    if (p2 != 0) {
        const Rational dpi{kAutoResolutionDpi, 1};
        for (WORD tag : {TAG_XRESOLUTION, TAG_YRESOLUTION}) {
            DeviceSetRational(DriverTarget(), tag, dpi);
            DeviceSetRational(FeederTarget(), tag, dpi);
        }
    }
    return SendFeeder(msg, p1, p2);
}

// --- CScannerButton ----------------------------------------------------------

int CScannerButton::GetLong(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    *passOn = 0;
    IOrvGlassbed* flatbed = Owner()->GetFlatbed();
    if (flatbed == nullptr) return kBadArgument;
    // The incoming message and tag are replaced by a LONG read of TAG_USER23 from the flatbed,
    // which fills p2 directly.
    return flatbed->DrvSend(PIX_TAG_GET_LONG, TAG_USER23, p2);
}

// --- CFilterDeskew -----------------------------------------------------------

// The host scanner sizes a deskewed page itself: the area goes back to the
// full size on both holders, with the feeder's margin parked meanwhile.
int CFilterDeskew::SetLong(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    const int result = SendFeeder(msg, p1, p2);
    // If the feeder refuses the value, the scan area and the margin stay untouched.
    if (result != 0) return result;
    const CTagTarget feeder = FeederTarget();
    const CTagTarget driver = DriverTarget();
    // Reads back what the feeder now holds instead of using p2, since this is the value put back
    // after the area has been reset.
    const LONG deskew = DeviceGetLong(feeder, TAG_FILTER_DESKEW, 0, 0);
    if (deskew == 0) return 0;
    const LONG margin = DeviceGetLong(feeder, TAG_MARGIN, 0, 0);
    // Only a margin of 1 is parked and later restored; other values stay in force throughout.
    if (margin == 1) DeviceSetLong(feeder, TAG_MARGIN, 0);
    // Deskew is off while the area changes and comes back below with the value read above, so the
    // feeder passes through deskew, 0 and deskew again.
    DeviceSetLong(feeder, TAG_FILTER_DESKEW, 0);
    DeviceSetLong(feeder, TAG_XPOSITION, 0);
    DeviceSetLong(feeder, TAG_YPOSITION, 0);
    DeviceSetLong(feeder, TAG_IMAGEWIDTH, DeviceGetLargest(feeder, TAG_IMAGEWIDTH));
    DeviceSetLong(feeder, TAG_IMAGELENGTH, DeviceGetLargest(feeder, TAG_IMAGELENGTH));
    DeviceSetLong(driver, TAG_XPOSITION, 0);
    DeviceSetLong(driver, TAG_YPOSITION, 0);
    // Each holder is asked for its own largest size, as the two need not agree.
    DeviceSetLong(driver, TAG_IMAGEWIDTH, DeviceGetLargest(driver, TAG_IMAGEWIDTH));
    DeviceSetLong(driver, TAG_IMAGELENGTH, DeviceGetLargest(driver, TAG_IMAGELENGTH));
    DeviceSetLong(feeder, TAG_FILTER_DESKEW, deskew);
    if (margin == 1) DeviceSetLong(feeder, TAG_MARGIN, 1);
    return 0;
}

// --- CAutomaticSenseMedium ---------------------------------------------------

int CAutomaticSenseMedium::GetLong(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    // Without a flatbed the answer is 0 and the place is not even read.
    return Answer<LONG>(p2, FlatbedConnected() && DocumentPlace() == kPlaceValueAutomatic ? 1 : 0, passOn);
}

int CAutomaticSenseMedium::SetLong(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    *passOn = 0;
    if (FlatbedConnected()) {
        // Zero selects the feeder and any other value the automatic place; the flatbed place
        // cannot be chosen through this tag. Without a flatbed the set succeeds and changes
        // nothing.
        DeviceSetLong(DriverTarget(), TAG_DOCUMENT_PLACE, p2 == 0 ? kPlaceValueFeeder : kPlaceValueAutomatic);
    }
    return 0;
}

int CAutomaticSenseMedium::GetFlags(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    return Answer<LONG>(p2, kSenseMediumFlags, passOn);
}

int CAutomaticSenseMedium::GetType(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    return Answer<WORD>(p2, kSenseMediumType, passOn);
}

int CAutomaticSenseMedium::GetTwainInfo(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    return Answer<LONG>(p2, kSenseMediumTwainInfo, passOn);
}

int CAutomaticSenseMedium::GetLongDefault(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    // Must stay in step with SetDefault, which sets the same 0.
    return Answer<LONG>(p2, 0, passOn);
}

int CAutomaticSenseMedium::ChoiceGetCount(ORV_TAG_ARGS) {
    (void)msg, (void)p1, (void)next;
    return Answer<WORD>(p2, kSenseMediumChoices, passOn);
}

int CAutomaticSenseMedium::ChoiceGetLong(ORV_TAG_ARGS) {
    (void)msg, (void)next;
    // The index sits in the high word of p1. The two special indexes for the lowest and highest
    // choice share the answers of 0 and 1.
    switch (IndexOf(p1)) {
        case kChoiceLow:
        case 0:
            return Answer<LONG>(p2, 0, passOn);
        case kChoiceHigh:
        case 1:
            return Answer<LONG>(p2, 1, passOn);
        default:
            *passOn = 0;
            // An index beyond the two choices leaves p2 unwritten.
            return kNoSuchChoice;
    }
}

int CAutomaticSenseMedium::SetDefault(ORV_TAG_ARGS) {
    (void)msg, (void)p2;
    // The message becomes a LONG set of 0, so with a flatbed connected the default moves the place
    // to the feeder.
    return SetLong(PIX_TAG_SET_LONG, p1, 0, next, passOn);
}

// --- CScanAhead --------------------------------------------------------------

int CScanAhead::BuildList(IEnumLong** out) {
    // The entry marked as current is the feeder's default, not its present value. An unreadable
    // default counts as 0 and marks the first choice.
    const LONG current = DeviceGetScanAheadDefault(FeederTarget());
    CEnumLong* list = CEnumLong::Create({0, 1}, current);
    *out = list;
    // *out is already null at this point; on success it holds the list's one reference, which the
    // caller must release.
    if (list == nullptr) return kOutOfMemory;
    return 0;
}

}  // namespace orv::core
