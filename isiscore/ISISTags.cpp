// CISIS: the tag objects of a started driver instance (created by
// StartDriver, deleted by EndDriver) and the tag hooks through which the
// driver module fetches their choice lists.
#include <algorithm>
#include <memory>
#include <new>
#include <set>

#include "AreaTags.h"
#include "CoreConfig.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "PageSizeTags.h"
#include "ProcessProbes.h"
#include "ScannerInformation.h"
#include "SourceName.h"
#include "TagAccess.h"
#include "TagEnums.h"
#include "Tags.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr int kNullOut = -4408;
constexpr LONG kMostFeederTags = 0xFFFF;  // tag numbers are 16-bit
// AdjustedFeederValue sets this bit in the feeder's answer while a flatbed is connected; the other
// bits stay as the feeder gave them.
constexpr LONG kFeederBit = 2;
// Feeder tags that get no forwarding object.
constexpr WORD kNotForwarded[] = {TAG_USER134, TAG_COVER_OPENED_SCAN};

using TagFactory = CTagCtrl* (*)(IISIS* owner);

// Gives every tag class the same plain function signature, so that kInnerTags can hold the
// constructors in one constant table.
template <typename Tag>
CTagCtrl* Make(IISIS* owner) {
    // A failed allocation comes back as nullptr, which init_inner_tags turns into kOutOfMemory.
    return new (std::nothrow) Tag(owner);
}

// What must hold for a table entry to be created; init_inner_tags tests each value except Always,
// so a new value needs its own test there.
enum class Condition { Always, AutoResolution, AutosizeArea, TwainBridge };

struct InnerTag {
    TagFactory make;
    Condition condition;
};

// The core's own tag objects, in creation order.
const InnerTag kInnerTags[] = {
    {Make<CScannerID>, Condition::Always},
    {Make<CFlatbedScannerID>, Condition::Always},
    {Make<CScanType>, Condition::Always},
    {Make<CDocumentPlace>, Condition::Always},
    {Make<CScanTypeAutomaticOption>, Condition::Always},
    {Make<CTagConfig1>, Condition::Always},
    {Make<CManualFeed>, Condition::Always},
    {Make<CXResolution>, Condition::Always},
    {Make<CYResolution>, Condition::Always},
    {Make<CDataOrientation>, Condition::Always},
    {Make<CScanOrientation>, Condition::Always},
    {Make<CDefaultPageSize>, Condition::Always},
    {Make<CPageSize>, Condition::Always},
    {Make<CXPosition>, Condition::Always},
    {Make<CYPosition>, Condition::Always},
    {Make<CImageWidth>, Condition::Always},
    {Make<CImageLength>, Condition::Always},
    {Make<CTagFeeder>, Condition::Always},
    {Make<CCoverOpenScan>, Condition::Always},
    {Make<CAutoResolution>, Condition::AutoResolution},
    {Make<CAutosizeAreaWidthInch>, Condition::AutosizeArea},
    {Make<CAutosizeAreaLengthInch>, Condition::AutosizeArea},
    {Make<CPlatenLength>, Condition::Always},
    {Make<CScannerModel>, Condition::Always},
    {Make<CManufacturer>, Condition::Always},
    {Make<CScannerButton>, Condition::Always},
    {Make<CFilterDeskew>, Condition::Always},
    {Make<CAutomaticSenseMedium>, Condition::TwainBridge},
};

}  // namespace

// Builds the list in two steps: the core's own tags first, then a plain CTagCtrl for each
// remaining tag number that the feeder reports. The order matters, because a number the core
// already handles must be known before the feeder's numbers are gone through.
int CISIS::StartDriver_tags() {
    LogTrace("CISIS::StartDriver_tags() start");
    // A call with the list already filled returns 0 at once, so no tag object is created twice.
    if (!m_tagList.empty()) {
        LogTrace("CISIS::init_tags() end(1)");
        return 0;
    }
    int result = init_inner_tags();
    if (result != 0) {
        LogError("init_inner_tags() error %d", result);
        return result;
    }
    std::vector<LONG> feederTags;
    result = get_feeder_tags(&feederTags);
    if (result != 0) {
        LogError("get_feeder_tags() error %d", result);
        return result;
    }
    // A tag number is 16 bits: a number with high bits would be mapped by
    // its low ones onto another tag's object (65818 onto 282's).
    feederTags.erase(std::remove_if(feederTags.begin(), feederTags.end(),
                                    [](LONG number) { return number <= 0 || number > kMostFeederTags; }),
                     feederTags.end());
    for (WORD skipped : kNotForwarded) {
        feederTags.erase(std::remove(feederTags.begin(), feederTags.end(), skipped), feederTags.end());
    }
    // Holds the numbers that already have an object. It keeps a feeder tag from getting a
    // forwarding object beside the core's own one, and also drops repeats within the feeder's
    // list: for 5000, 5000 the first creates an object and the second is skipped.
    std::set<LONG> present;
    for (CTagCtrl* tag : m_tagList) present.insert(tag->GetTagNumber());
    for (LONG number : feederTags) {
        if (present.count(number) != 0) continue;
        CTagCtrl* forward = new (std::nothrow) CTagCtrl(number, this);
        if (forward == nullptr) {
            LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
            return kOutOfMemory;
        }
        m_tagList.push_back(forward);
        present.insert(number);
    }
    // The map is filled last, from the core's tags and the forwarding ones alike. It holds the
    // same pointers as m_tagList, so an object must not be deleted once for each container.
    for (CTagCtrl* tag : m_tagList) m_tagMap[tag->Tag()] = tag;
    LogTrace("CISIS::StartDriver_tags() end");
    return 0;
}

// Creates the table's tags whose condition holds, then initialises them. The three conditions are
// worked out once before the loop, so all entries are judged by the same state.
int CISIS::init_inner_tags() {
    if (!m_tagList.empty()) {
        LogTrace("CISIS::init_inner_tags() end(1)");
        return 0;
    }
    LONG autoResolutionChoices = 0;
    // The feeder must both answer the count request and report at least one choice; a tag without
    // choices counts as not supported.
    const bool autoResolution =
        DeviceGetChoiceCount(CTagTarget::Feeder(m_feeder), TAG_AUTO_RESOLUTION, &autoResolutionChoices) &&
        autoResolutionChoices != 0;
    const bool autosizeArea = CoreConfig().GetInt(kSupportAutosizeArea) != 0;
    const bool twainBridge = IsTwainBridgeLoaded();
    for (const InnerTag& inner : kInnerTags) {
        if ((inner.condition == Condition::AutoResolution && !autoResolution) ||
            (inner.condition == Condition::AutosizeArea && !autosizeArea) ||
            (inner.condition == Condition::TwainBridge && !twainBridge)) {
            continue;
        }
        CTagCtrl* tag = inner.make(this);
        if (tag == nullptr) return kOutOfMemory;
        m_tagList.push_back(tag);
    }
    // Init runs in a second pass, so every inner tag object already stands in m_tagList when the
    // first Init is called. The map is not filled from this list until StartDriver_tags goes on.
    for (CTagCtrl* tag : m_tagList) tag->Init();
    return 0;
}

// Reads the feeder's tag numbers one index at a time. A negative count becomes 0 and a count above
// 65535 is cut to it, so 70000 gives 65535 reads with indexes 0 to 65534, which all fit the WORD
// index. A count of 0 is answered with kOutOfMemory and ends the start.
int CISIS::get_feeder_tags(std::vector<LONG>* tags) {
    const CTagTarget feeder = CTagTarget::Feeder(m_feeder);
    const LONG count = std::min(std::max<LONG>(DeviceGetTagCount(feeder), 0), kMostFeederTags);
    if (count == 0) return kOutOfMemory;
    // The whole room is reserved here, so that a lack of memory becomes an error code and the
    // push_back calls below need no further allocation.
    try {
        tags->reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    for (LONG index = 0; index < count; ++index) {
        // Numbers are stored unchecked; StartDriver_tags removes 0, negative and too large ones
        // afterwards.
        tags->push_back(DeviceGetLong(feeder, TAG_ALL, static_cast<WORD>(index), 0));
    }
    return 0;
}

// The count covers the core's tags and the forwarding ones, and is the upper limit for
// GetTagNumberByIndex: valid indexes run from 0 to count - 1. An empty list is an error, not a
// count of 0.
int CISIS::get_tags_size(LONG* count) {
    LogTrace("CISIS::get_tags_size() start");
    if (count == nullptr) return kNullOut;
    if (m_tagList.empty()) {
        LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
        return kOutOfMemory;
    }
    *count = static_cast<LONG>(m_tagList.size());
    LogTrace("CISIS::get_tags_size() end");
    return 0;
}

// p1 carries the index and p2 the address of the LONG that receives the tag number. The number is
// written only on success, so the caller's variable keeps its value after an error.
int CISIS::GetTagNumberByIndex(LONG p1, LONG p2) {
    if (p2 == 0) return kNullOut;
    if (m_tagList.empty()) {
        LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
        return kOutOfMemory;
    }
    const WORD index = IndexOf(p1);
    // With 30 tags, index 29 is the last one and 30 gives kBadArgument.
    if (index >= m_tagList.size()) return kBadArgument;
    *reinterpret_cast<LONG*>(p2) = m_tagList[index]->GetTagNumber();
    return 0;
}

// --- IOrvTagHook -------------------------------------------------------------

namespace {

// The tag object of a list operation: out cleared first; -4500 without the
// object, -4408 for a null out.
template <typename Tag, typename Out>
int FindListTag(CISIS* core, WORD number, Out** out, Tag** tag) {
    if (out) *out = nullptr;
    *tag = dynamic_cast<Tag*>(core->GetTag(number));
    // The cast gives null for an absent object and also for one of another class, so both end in
    // the same code. This test comes before the one for out: if both fail, the caller gets
    // kOutOfMemory.
    if (*tag == nullptr) return kOutOfMemory;
    if (out == nullptr) return kNullOut;
    return 0;
}

}  // namespace

int STDMETHODCALLTYPE CISIS::GetPageSizeEnum(IEnumPageSize** out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        CPageSize* pageSize = nullptr;
        int result = FindListTag(this, TAG_PAGESIZE, out, &pageSize);
        return result != 0 ? result : pageSize->GetEnum(out);
    });
}

LONG STDMETHODCALLTYPE CISIS::AdjustFeederValue(LONG value) {
    // Without memory to ask the feeder the value stays as it came.
    return orv::Guarded<LONG>(value, value, [&]() -> LONG { return AdjustedFeederValue(value); });
}

// Without scanner information the feeder is not asked and value comes back unchanged. Otherwise
// the feeder's answer counts: 1 becomes 3 with a flatbed connected, while 2 stays 2.
LONG CISIS::AdjustedFeederValue(LONG value) {
    if (m_scannerInformation == nullptr) return value;
    LONG adjusted = DeviceGetLong(CTagTarget::Feeder(m_feeder), TAG_FEEDER, 0, value);
    if (IsFlatbedConnected()) adjusted |= kFeederBit;
    return adjusted;
}

int STDMETHODCALLTYPE CISIS::Unsupported5(void*) { return kNotSupported; }
int STDMETHODCALLTYPE CISIS::Unsupported11(void*) { return kNotSupported; }

// The flatbed connection is tested on each call, so a list fetched earlier can differ from one
// fetched after the flatbed was plugged in or removed.
int STDMETHODCALLTYPE CISIS::GetDocumentPlaceList(IEnumLong** out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        CDocumentPlace* place = nullptr;
        int result = FindListTag(this, TAG_DOCUMENT_PLACE, out, &place);
        if (result != 0) return result;
        HandOut(place->List(IsFlatbedConnected() != FALSE), out);
        return 0;
    });
}

// Unlike GetPageSizeEnum, which takes the tag's own enumeration, this list is chosen by whether a
// flatbed is connected at the time of the call.
int STDMETHODCALLTYPE CISIS::GetPageSizeList(IEnumPageSize** out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        CPageSize* pageSize = nullptr;
        int result = FindListTag(this, TAG_PAGESIZE, out, &pageSize);
        if (result != 0) return result;
        HandOut(pageSize->ListForConnection(IsFlatbedConnected() != FALSE), out);
        return 0;
    });
}

// CScanAhead is not among the inner tags, so there is no object for FindListTag to find. The null
// test and the clearing of out are therefore done here.
int STDMETHODCALLTYPE CISIS::GetScanAheadList(IEnumLong** out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (out == nullptr) return kNullOut;
        *out = nullptr;
        // A temporary object that lives only for this call and never enters m_tagList or m_tagMap.
        CScanAhead scanAhead(this);
        return scanAhead.BuildList(out);
    });
}

int STDMETHODCALLTYPE CISIS::GetXResolutionEnum(IEnumLong** out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        CXResolution* resolution = nullptr;
        int result = FindListTag(this, TAG_XRESOLUTION, out, &resolution);
        return result != 0 ? result : resolution->GetEnum(out);
    });
}

}  // namespace orv::core
