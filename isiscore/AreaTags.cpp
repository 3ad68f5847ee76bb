/*
 * Answers reads, writes and choice queries for an area tag, either with a value worked out here or
 * by passing the message on. Page detection is checked first and yields the maximum; the deskew or
 * TAG_USER41 setting comes next and yields the extent. In both states writes are accepted and
 * dropped. Otherwise the document place picks the feeder or the next handler. The settings are
 * asked from the feeder on every call, so a change takes effect at once.
 */
#include "AreaTags.h"

#include "CoreConfig.h"
#include "InfoLog.h"
#include "core/ConfigText.h"
#include "core/PageSizes.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr WORD kFixedCount = 1;
constexpr LONG kFixedStep = 1;

LONG* LongAt(LONG p2) { return reinterpret_cast<LONG*>(p2); }

bool FeederOrAutomatic(LONG place) { return place == kPlaceValueAutomatic || place == kPlaceValueFeeder; }

}  // namespace

bool CArea::PageDetection() const { return DeviceGetLong(FeederTarget(), TAG_DETECTPAGESIZE, 0, 0) != 0; }

bool CArea::FixedExtent() const {
    return DeviceGetLong(FeederTarget(), TAG_FILTER_DESKEW, 0, 0) != 0 ||
           DeviceGetLong(FeederTarget(), TAG_USER41, 0, 0) != 0;
}

LONG CArea::MaximumOf(WORD resolutionTag, bool width) {
    if (FeederOrAutomatic(DocumentPlace())) return DeviceGetLong(FeederTarget(), Tag(), 0, 0);
    // Inches and resolution are handed on as fractions, so a size such as 17/2 is not rounded
    // before the conversion.
    const TextRational inches = width ? CoreConfig().MaximumWidth() : CoreConfig().MaximumLength();
    const Rational resolution = DeviceGetRational(DriverTarget(), resolutionTag, Rational{0, 1});
    return InchesAtResolution(inches.numerator, inches.denominator, resolution.numerator, resolution.denominator);
}

LONG CArea::ExtentOf(WORD positionTag) {
    if (FeederOrAutomatic(DocumentPlace())) return DeviceGetLong(FeederTarget(), Tag(), 0, 0);
    // The far edge, not the size: position 100 with a largest value of 2400 gives 2500.
    return DeviceGetLong(DriverTarget(), positionTag, 0, 0) + DeviceGetLargest(DriverTarget(), Tag());
}

int CArea::ReadBySide(ORV_TAG_ARGS) {
    (void)passOn;
    const LONG place = DocumentPlace();
    // For reads, automatic counts as the feeder.
    if (FeederOrAutomatic(place)) return SendFeeder(msg, p1, p2);
    return next ? next->HandleMessage(msg, p1, p2) : kBadArgument;
}

int CArea::GetLong(ORV_TAG_ARGS) {
    *passOn = 0;
    if (PageDetection()) {
        if (p2 == 0) return kBadArgument;
        LogTrace("max value %s %d", kTagsFile, __LINE__);
        *LongAt(p2) = GetMaximum();
        return 0;
    }
    if (FixedExtent()) {
        if (p2 == 0) return kBadArgument;
        LogTrace("max value %s %d", kTagsFile, __LINE__);
        *LongAt(p2) = GetExtent();
        return 0;
    }
    return ReadBySide(ORV_TAG_PASS);
}

int CArea::SetLong(ORV_TAG_ARGS) {
    *passOn = 0;
    if (PageDetection() || FixedExtent()) {
        LogTrace("do nothing %s %d", kTagsFile, __LINE__);
        return 0;
    }
    const LONG place = DocumentPlace();
    if (place == kPlaceValueFeeder) return SendFeeder(msg, p1, p2);
    if (place == kPlaceValueFlatbed) return next ? next->HandleMessage(msg, p1, p2) : kBadArgument;
    // Automatic place: both sides get the value. The next handler's result is only logged; the
    // feeder's is returned.
    if (next) LogTagResult(next->HandleMessage(msg, p1, p2), kTagsFile, __LINE__);
    return SendFeeder(msg, p1, p2);
}

int CArea::ChoiceGetCount(ORV_TAG_ARGS) {
    *passOn = 0;
    if (PageDetection() || FixedExtent()) {
        if (p2 == 0) return kBadArgument;
        LogTrace("count 1 %s %d", kTagsFile, __LINE__);
        *reinterpret_cast<WORD*>(p2) = kFixedCount;
        return 0;
    }
    return ReadBySide(ORV_TAG_PASS);
}

int CArea::ChoiceGetLong(ORV_TAG_ARGS) {
    *passOn = 0;
    const bool detection = PageDetection();
    const bool fixed = detection || FixedExtent();
    if (!fixed) return ReadBySide(ORV_TAG_PASS);
    if (p2 == 0) return kBadArgument;
    LogTrace("choice %s %d", kTagsFile, __LINE__);
    const WORD index = IndexOf(p1);
    // Low and high get the same value, in keeping with the count of 1.
    if (index == kChoiceLow || index == kChoiceHigh) {
        *LongAt(p2) = detection ? GetMaximum() : GetExtent();
    } else if (index == kChoiceStep) {
        *LongAt(p2) = kFixedStep;
    } else {
        *LongAt(p2) = GetChoiceAt(index);
    }
    return 0;
}

}  // namespace orv::core
