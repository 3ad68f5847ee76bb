/*
 * Builds three choice lists, automatic, feeder and flatbed, for the page size and for the X
 * resolution, and keeps the feeder in step with the driver module. Init gathers the feeder's own
 * choices, combines them with the core configuration and installs the three lists together;
 * GetEnum then hands out the one for the current document place. Reads ask the driver module first
 * and copy its answer to the feeder where the two differ, except for a resolution on the flatbed.
 * A new default page size goes to the feeder first, and the page size lists are then marked from
 * it.
 */
#include "PageSizeTags.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CoreConfig.h"
#include "InfoLog.h"
#include "ProcessProbes.h"
#include "TagEnums.h"
#include "core/ConfigText.h"
#include "core/PageSizes.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr int kNullOut = -4408;
constexpr int32_t kMeasureDpi = 600;
constexpr int32_t kFlatbedCurrentDpi = 300;
constexpr const char* kA4 = "A4";

// The feeder's X and Y resolution and page size, given back on every way
// out of the measuring.
class CFeederSizeGuard {
public:
    explicit CFeederSizeGuard(const CTagTarget& feeder)
        : m_feeder(feeder),
          m_pageSize(DeviceGetAscii(feeder, TAG_PAGESIZE)),
          m_x(DeviceGetRational(feeder, TAG_XRESOLUTION, Rational{0, 1})),
          m_y(DeviceGetRational(feeder, TAG_YRESOLUTION, Rational{0, 1})) {}
    ~CFeederSizeGuard() {
        DeviceSetRational(m_feeder, TAG_XRESOLUTION, m_x);
        DeviceSetRational(m_feeder, TAG_YRESOLUTION, m_y);
        DeviceSetAscii(m_feeder, TAG_PAGESIZE, m_pageSize);
    }
    CFeederSizeGuard(const CFeederSizeGuard&) = delete;
    CFeederSizeGuard& operator=(const CFeederSizeGuard&) = delete;

private:
    CTagTarget m_feeder;
    std::string m_pageSize;
    Rational m_x;
    Rational m_y;
};

int32_t PackMaximum(const TextRational& value) {
    return PackFraction(value.numerator, DenominatorOrOne(value.denominator));
}

// The list of a document place: 1 flatbed, 2 feeder, else automatic.
template <typename List>
List* ListOfPlace(List* const* lists, LONG place) {
    // The slots follow the kAutomatic, kFeeder, kFlatbed order of both tag classes, which is not
    // the order of the places: place 1 takes slot 2 and place 2 takes slot 1.
    if (place == kPlaceValueFlatbed) return lists[2];
    if (place == kPlaceValueFeeder) return lists[1];
    return lists[0];
}

// Puts three new lists into the slots; when one of them could not be made,
// logs, frees the others and keeps the older lists.
template <typename List>
int InstallLists(List* (&slots)[3], List* (&made)[3]) {
    if (!made[0] || !made[1] || !made[2]) {
        for (List* list : made) {
            if (list) list->Release();
        }
        LogError("not enough memory %s %d", kTagsFile, __LINE__);
        return kOutOfMemory;
    }
    for (int i = 0; i < 3; ++i) ReplaceList(&slots[i], made[i]);
    return 0;
}

}  // namespace

// --- CPageSize ---------------------------------------------------------------

CPageSize::~CPageSize() {
    for (CEnumPageSize*& list : m_lists) ReplaceList(&list, static_cast<CEnumPageSize*>(nullptr));
}

bool CPageSize::IsMaximumName(const std::string& name) {
    return name == kScannersMaximum || name == Owner()->TranslateText(kScannersMaximum);
}

int CPageSize::MeasureFeederSizes(std::vector<PageSizeEntry>* entries) {
    const CTagTarget feeder = FeederTarget();
    LONG count = 0;
    int result = SendFeeder(PIX_CHOICE_GET_COUNT, TAG_PAGESIZE, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&count)));
    if (result != 0) {
        LogTagResult(result, kTagsFile, __LINE__);
        return result;
    }
    if (!ChoiceCountHeld(count)) {
        LogTagResult(kBadArgument, kTagsFile, __LINE__);
        return kBadArgument;
    }
    const WORD choices = static_cast<WORD>(count);
    try {
        entries->reserve(static_cast<size_t>(choices) * 2);
    } catch (const std::bad_alloc&) {
        LogError("not enough memory %s %d", kTagsFile, __LINE__);
        return kOutOfMemory;
    }
    // Built before the first set, because its constructor reads the values to give back; with the
    // resolution set earlier it would save 600 dpi as the feeder's own.
    CFeederSizeGuard restore(feeder);
    DeviceSetRational(feeder, TAG_XRESOLUTION, Rational{kMeasureDpi, 1});
    for (WORD i = 0; i < choices; ++i) {
        const std::string name = DeviceGetPageSizeChoice(feeder, i);
        // The sides are read for the page size selected at that moment, so each name is set first.
        // A side of 5100 pixels at 600 dpi is 8.5 inches.
        DeviceSetAscii(feeder, TAG_PAGESIZE, name);
        const LONG width = DeviceGetLong(feeder, TAG_IMAGEWIDTH, 0, 0);
        const LONG length = DeviceGetLong(feeder, TAG_IMAGELENGTH, 0, 0);
        entries->push_back({name, PackMeasuredSide(width), PackMeasuredSide(length)});
    }
    return 0;
}

// Keeps the feeder's order and drops its maximum entry as well as each size wider or longer than
// the configured maximum. FlatbedEntries gives its own maximum entry the same limits, so a size
// that stays here also fits within that entry.
std::vector<PageSizeEntry> CPageSize::AutomaticEntries(const std::vector<PageSizeEntry>& feeder) {
    const TextRational maxWidth = CoreConfig().MaximumWidth();
    const TextRational maxLength = CoreConfig().MaximumLength();
    std::vector<PageSizeEntry> entries;
    for (const PageSizeEntry& entry : feeder) {
        if (IsMaximumName(entry.name)) continue;
        if (!PackedAtMost(entry.width, maxWidth.numerator, maxWidth.denominator)) continue;
        if (!PackedAtMost(entry.length, maxLength.numerator, maxLength.denominator)) continue;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<PageSizeEntry> CPageSize::FlatbedEntries(const std::vector<PageSizeEntry>& feeder) {
    const std::vector<std::string> codes = SplitCommaList(CoreConfig().GetString(kSupportedSize));
    std::vector<PageSizeEntry> entries;
    for (const FlatbedPageSize& size : FlatbedPageSizes(IsEarlierUnitLoaded())) {
        if (std::find(codes.begin(), codes.end(), size.code) != codes.end()) {
            entries.push_back({size.code, size.width, size.length});
        }
    }
    // A feeder that names its sizes in the long form gets the long forms.
    const std::string translatedMaximum = Owner()->TranslateText(kScannersMaximum);
    bool displayStyle = false;
    // The search ends at the translated maximum, so entries behind it do not set the style. One
    // name with both "x" and "mm" is enough to turn all the flatbed names to the long form.
    for (const PageSizeEntry& entry : feeder) {
        if (entry.name == translatedMaximum) break;
        if (ContainsNoCase(entry.name, "x") && ContainsNoCase(entry.name, "mm")) {
            displayStyle = true;
            break;
        }
    }
    if (displayStyle) {
        for (PageSizeEntry& entry : entries) entry.name = Owner()->TranslateText(PageSizeDisplayName(entry.name).c_str());
    }
    // Added after the renaming, so the long form does not touch it, and added in every case, so
    // the list is not empty even when no configured code matches and Init can take its front
    // entry.
    entries.push_back({translatedMaximum, PackMaximum(CoreConfig().MaximumWidth()),
                       PackMaximum(CoreConfig().MaximumLength())});
    auto maximum = std::find_if(feeder.begin(), feeder.end(),
                                [this](const PageSizeEntry& entry) { return IsMaximumName(entry.name); });
    // What the feeder lists behind its maximum is taken over unchanged: if the feeder has A4, A3,
    // maximum, P, then P follows the flatbed's own maximum. A feeder without a maximum entry adds
    // nothing.
    if (maximum != feeder.end()) entries.insert(entries.end(), maximum + 1, feeder.end());
    return entries;
}

int CPageSize::Init() {
    LogTrace("CPageSize::Init() start");
    const CTagTarget feeder = FeederTarget();
    std::vector<PageSizeEntry> feederEntries;
    int result = MeasureFeederSizes(&feederEntries);
    if (result != 0) {
        LogTagResult(result, kTagsFile, __LINE__);
        return result;
    }
    const std::string feederDefault = DeviceGetPageSizeDefault(feeder);

    std::vector<PageSizeEntry> automaticEntries = AutomaticEntries(feederEntries);
    std::string automaticCurrent = feederDefault;
    const bool hasDefault = std::any_of(automaticEntries.begin(), automaticEntries.end(),
                                        [&](const PageSizeEntry& e) { return e.name == feederDefault; });
    // The size limit may have removed the feeder's default from the automatic list. With default
    // A3 and B5, A4 and Letter left, the first name containing A4 becomes current; without such a
    // name it is the first entry. The feeder's default is then changed to match. An empty list
    // leaves both as they were.
    if (!hasDefault && !automaticEntries.empty()) {
        auto a4 = std::find_if(automaticEntries.begin(), automaticEntries.end(),
                               [](const PageSizeEntry& e) { return ContainsNoCase(e.name, kA4); });
        automaticCurrent = a4 != automaticEntries.end() ? a4->name : automaticEntries.front().name;
        DeviceSetAscii(feeder, TAG_CONFIG_2, automaticCurrent);
    }
    std::vector<PageSizeEntry> flatbedEntries = FlatbedEntries(feederEntries);
    const std::string flatbedCurrent = flatbedEntries.front().name;

    // The vectors are moved away here, so the automatic and flatbed lists have to be derived from
    // feederEntries before this point.
    CEnumPageSize* lists[kLists] = {CEnumPageSize::Create(std::move(automaticEntries), automaticCurrent),
                                    CEnumPageSize::Create(std::move(feederEntries), feederDefault),
                                    CEnumPageSize::Create(std::move(flatbedEntries), flatbedCurrent)};
    result = InstallLists(m_lists, lists);
    if (result != 0) return result;
    // The constructor asks for InitKind::Nothing; the AsciiCopy step is started here instead, once
    // the lists are in their slots, and is not reached when they could not be made.
    RunInitKind(*this, InitKind::AsciiCopy);
    LogTrace("CPageSize::Init() end");
    return 0;
}

// The driver module is the master of the page size; the feeder follows.
int CPageSize::GetAscii(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    if (p2 == 0) return kBadArgument;
    LogTagResult(SendDriver(msg, p1, p2), kTagsFile, __LINE__);
    // This is the caller's buffer, which the driver module answers into, so the comparison has to
    // follow the send. A read can thus write to the feeder, but only when the two names differ.
    const char* text = reinterpret_cast<const char*>(p2);
    if (DeviceGetAscii(FeederTarget(), TAG_PAGESIZE) != text) DeviceSetAscii(FeederTarget(), TAG_PAGESIZE, text);
    return 0;
}

int CPageSize::GetEnum(IEnumPageSize** out) {
    if (out == nullptr) return kNullOut;
    HandOut(ListOfPlace(m_lists, DocumentPlace()), out);
    return 0;
}

IEnumPageSize* CPageSize::ListForConnection(bool flatbedConnected) const {
    // Adds no reference, unlike GetEnum: the pointer lasts only as long as the slot keeps the
    // list, and it is null before a successful Init.
    return m_lists[flatbedConnected ? kAutomatic : kFeeder];
}

void CPageSize::RefreshCurrent() {
    for (int which : {kFeeder, kAutomatic}) {
        const std::string current = DeviceGetPageSizeDefault(FeederTarget());
        if (m_lists[which]) m_lists[which]->SetCurrent(current);
    }
}

// --- CDefaultPageSize ----------------------------------------------------------

int CDefaultPageSize::SetAscii(ORV_TAG_ARGS) {
    *passOn = 0;
    // The feeder has to take the new default before RefreshCurrent reads it back from there. The
    // kit's handling is run by hand through next, and *passOn is 0 so that it does not run again
    // afterwards.
    LogTagResult(SendFeeder(msg, p1, p2), kTagsFile, __LINE__);
    if (next) LogTagResult(next->HandleMessage(msg, p1, p2), kTagsFile, __LINE__);
    Owner()->SetDocumentPlace(PlaceOfDocumentPlace(DocumentPlace()));
    if (auto* pageSize = dynamic_cast<CPageSize*>(Owner()->GetTag(TAG_PAGESIZE))) pageSize->RefreshCurrent();
    return 0;
}

// --- CXResolution --------------------------------------------------------------

CXResolution::~CXResolution() {
    for (CEnumLong*& list : m_lists) ReplaceList(&list, static_cast<CEnumLong*>(nullptr));
}

int CXResolution::Init() {
    CTagCtrl::Init();
    const CTagTarget feeder = FeederTarget();
    std::vector<LONG> feederValues;
    std::vector<LONG> flatbedValues;
    std::vector<LONG> automaticValues;
    WORD choices = DeviceGetXResolutionCount(feeder);
    if (!ChoiceCountHeld(choices)) {
        LogTagResult(kBadArgument, kTagsFile, __LINE__);
        // Unlike the page sizes, a bad count does not fail Init. It leaves the feeder and
        // automatic lists empty, and Offers takes an empty list as no restriction.
        choices = 0;
    }
    try {
        for (WORD i = 0; i < choices; ++i) {
            const Rational choice = DeviceGetXResolutionChoice(feeder, i);
            feederValues.push_back(RationalAsInteger(choice.numerator, choice.denominator));
        }
        std::vector<int32_t> configured = CoreConfig().ResolutionList();
        if (!configured.empty()) configured.pop_back();  // the list's closing 0
        flatbedValues.assign(configured.begin(), configured.end());
        // Keeps what both sides offer, in the feeder's order: feeder 200, 300, 600 with configured
        // 300, 400, 600 gives 300, 600.
        for (LONG value : feederValues) {
            if (std::find(flatbedValues.begin(), flatbedValues.end(), value) != flatbedValues.end()) {
                automaticValues.push_back(value);
            }
        }
    } catch (const std::bad_alloc&) {
        LogError("not enough memory %s %d", kTagsFile, __LINE__);
        return kOutOfMemory;
    }
    const Rational fallback{0, 1};
    const Rational defaultValue = DeviceGetXResolutionDefault(feeder, fallback);
    const LONG current = RationalAsInteger(defaultValue.numerator, defaultValue.denominator);
    CEnumLong* lists[kLists] = {CEnumLong::Create(std::move(automaticValues), current),
                                CEnumLong::Create(std::move(feederValues), current),
                                CEnumLong::Create(std::move(flatbedValues), kFlatbedCurrentDpi)};
    return InstallLists(m_lists, lists);
}

// The driver module answers; on the feeder's side the feeder follows it.
int CXResolution::GetRational(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    if (p2 == 0) return kBadArgument;
    LogTagResult(SendDriver(msg, p1, p2), kTagsFile, __LINE__);
    if (DocumentPlace() == kPlaceValueFlatbed) return 0;
    const Rational asked = *reinterpret_cast<const Rational*>(p2);
    const Rational current = DeviceGetRational(FeederTarget(), TAG_XRESOLUTION, Rational{0, 1});
    if (!RationalsEqual(asked.numerator, asked.denominator, current.numerator, current.denominator)) {
        DeviceSetRational(FeederTarget(), TAG_XRESOLUTION, asked);
    }
    return 0;
}

bool CXResolution::Offers(LONG numerator, LONG denominator) const {
    const CEnumLong* list = ListOfPlace(m_lists, DocumentPlace());
    if (list == nullptr || list->Values().empty()) return true;
    if (denominator == 0) denominator = 1;  // as the feeder's choices are read
    // Multiplying out avoids the rounding of a division: 600/2 matches 300 because 300 * 2 is 600,
    // while 601/2 matches nothing, although integer division would make it 300. The product is
    // taken in 64 bits so that a large denominator cannot overflow it.
    for (LONG dpi : list->Values()) {
        if (static_cast<int64_t>(dpi) * denominator == numerator) return true;
    }
    return false;
}

int CXResolution::SetLong(ORV_TAG_ARGS) {
    // Here p2 is the resolution itself in whole dpi, while SetRational gets the address of a
    // Rational. Clearing *passOn on a refusal keeps the kit's default handling from answering the
    // message after all.
    if (!Offers(p2, 1)) {
        *passOn = 0;
        LogError("resolution %ld not offered %s %d", static_cast<long>(p2), kTagsFile, __LINE__);
        return kBadArgument;
    }
    return SetBothSides(ORV_TAG_PASS);
}

int CXResolution::SetRational(ORV_TAG_ARGS) {
    if (p2 == 0) {
        *passOn = 0;
        return kBadArgument;
    }
    const Rational asked = *reinterpret_cast<const Rational*>(p2);
    if (!Offers(asked.numerator, asked.denominator)) {
        *passOn = 0;
        LogError("resolution %ld/%ld not offered %s %d", static_cast<long>(asked.numerator),
                 static_cast<long>(asked.denominator), kTagsFile, __LINE__);
        return kBadArgument;
    }
    return SetBothSides(ORV_TAG_PASS);
}

int CXResolution::GetEnum(IEnumLong** out) {
    if (out == nullptr) return kNullOut;
    HandOut(ListOfPlace(m_lists, DocumentPlace()), out);
    return 0;
}

}  // namespace orv::core
