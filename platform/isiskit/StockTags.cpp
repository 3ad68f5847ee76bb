/*
 * Builds the choice objects that standard tags offer and converts the area tags between pixels and
 * inches. A tag's GetChoiceList looks up its row and hands it to MakeStockChoices, which picks a
 * builder by the row's kind; the resolution and text builders read the driver's capabilities and
 * use fixed values when these give nothing. Each call allocates a new object and keeps no pointer
 * to it. An inch tag converts on each access through its pixel and resolution tags, and uses its
 * own rational value only when that is not possible.
 */
#include "StockTags.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "KitCapabilities.h"
#include "SDKDriverBaseC.h"

namespace orv::kit {

namespace {
constexpr int32_t kFallbackResolutions[] = {100, 150, 200, 240, 300, 400, 600};  // dpi

SDKChoiceC* Resolutions(const StockTagDef& def, SDKDriverBaseC* driver) {
    std::vector<Rational> values;
    for (int i = 0; driver && i < cap::kListMax; ++i) {
        const uintptr_t v = driver->CapabilityValue(cap::kResolutionList + i, 0);
        // The first 0 ends the list: capability values 300, 600, 0, 1200 would offer only 300 and
        // 600.
        if (!v) break;
        values.push_back({static_cast<int32_t>(v), 1});
    }
    if (values.empty())
        for (int32_t v : kFallbackResolutions) values.push_back({v, 1});
    // Without a driver the row's own d is the default, 300 for XResolution and 100 for
    // PreviewResolution.
    const int32_t def_ = driver ? static_cast<int32_t>(driver->CapabilityValue(cap::kResolutionDefault, def.d)) : def.d;
    return new SDKChoiceListRatC(std::move(values), Rational{def_, 1});
}

// "name,width,length" -> name
std::string SizeName(const char* text) {
    const char* comma = std::strchr(text, ',');
    return comma ? std::string(text, comma) : std::string(text);
}

SDKChoiceC* TextList(SDKDriverBaseC* driver, uint32_t first, const char* defaultText, bool sizes,
                     const char* fallback) {
    std::vector<SDKChoiceItemC> items;
    for (int i = 0; driver && i < cap::kListMax; ++i) {
        const char* text = driver->CapabilityText(first + i);
        if (!text) break;
        items.push_back({sizes ? SizeName(text) : std::string(text), i, 0});
    }
    // Keeps at least one item in the list, so that index 0, the default when no name matches,
    // exists.
    if (items.empty()) items.push_back({fallback, 0, 0});
    int defaultItem = 0;
    if (defaultText) {
        // The default is cut at its comma just as the list entries are, or the two names could not
        // match.
        const std::string name = sizes ? SizeName(defaultText) : std::string(defaultText);
        for (size_t i = 0; i < items.size(); ++i)
            if (_stricmp(items[i].text.c_str(), name.c_str()) == 0) defaultItem = static_cast<int>(i);
    }
    return new SDKChoiceListAsciiC(std::move(items), defaultItem);
}
}  // namespace

SDKChoiceC* MakeStockChoices(const StockTagDef& def, SDKDriverBaseC* driver) {
    switch (def.choice) {
    case kStockRange:
        return new SDKChoiceRangeC(def.a, def.b, def.c, def.d);
    case kStockArea: {
        const int32_t high = driver ? driver->LargestAreaPixels(def.a == 0, def.b) : def.b;
        return new SDKChoiceRangeC(0, high, def.c, def.d);
    }
    case kStockList:
        return new SDKChoiceListLongC(std::vector<int32_t>(def.list, def.list + def.listCount), def.d);
    case kStockResolutions:
        return Resolutions(def, driver);
    case kStockPageSizes:
        return TextList(driver, cap::kPageSizeList, driver ? driver->CapabilityText(cap::kPageSizeDefault) : nullptr,
                        true, "Letter");
    case kStockDithers:
        return TextList(driver, cap::kDitherList, nullptr, false, "None");
    case kStockAny:
    default:
        if (def.type == isis::kTagTypeAscii) return new SDKChoiceAnyAsciiC("");
        if (def.type == isis::kTagTypeRational)
            return new SDKChoiceRangeC(Rational{0, 1}, Rational{0x7FFFFFFF, 1}, Rational{1, 1}, Rational{def.d, 1});
        return new SDKChoiceAnyLongC(def.d);
    }
}

bool StockNumberApplies(uint16_t number, SDKDriverBaseC* driver) {
    if (!driver) return true;
    switch (number) {
    case isis::TAG_WINDOW: return (driver->CapabilityValue(cap::kWindowBits, 0) & cap::kWindowBitsAny) != 0;
    case isis::TAG_MANUAL_TIMEOUT:
        // Window needs any one of its bits, but here the whole mask must be set.
        return (driver->CapabilityValue(cap::kWindowBits, 0) & cap::kManualTimeoutBits) == cap::kManualTimeoutBits;
    case isis::TAG_GROUP3OPTIONS: return driver->HasGroup3();
    default: return true;
    }
}

BOOL SDKStdRescanC::IsEnabled() { return m_pKitDriver && m_pKitDriver->m_bBatch; }

// On success the resolution's numerator and denominator are both positive, so the callers can use
// either as a divisor. On failure they turn to the base class's value, and *pixels may have been
// set even then.
bool SDKStdAreaInchC::Resolution(SDKTagBaseC** pixels, Rational* resolution) {
    if (!m_pKitDriver) return false;
    *pixels = m_pKitDriver->FindTag(m_pixelTag);
    SDKTagBaseC* res = m_pKitDriver->FindTag(m_resolutionTag);
    if (!*pixels || !res) return false;
    *resolution = res->GetRational(0);
    return resolution->numerator > 0 && resolution->denominator > 0;
}

Rational SDKStdAreaInchC::GetRationalValue(int i) {
    SDKTagBaseC* pixels = nullptr;
    Rational resolution;
    if (i != 0 || !Resolution(&pixels, &resolution)) return SDKTagRatC::GetRationalValue(i);
    // pixels / (n / d) inch = pixels * d / n, halved while it does not fit
    int64_t n = static_cast<int64_t>(pixels->GetLong(0)) * resolution.denominator;
    int64_t d = resolution.numerator;
    // Halving both sides roughly keeps the ratio while n comes into 32 bits, and d is held at 1 or
    // more so that it never becomes a zero denominator. 2550 pixels at 300/1 need no halving:
    // 2550/300 is 8.5 inches, 17/2 when reduced.
    while (n > INT32_MAX || n < INT32_MIN) {
        n /= 2;
        d = d / 2 ? d / 2 : 1;
    }
    return ReduceRational(static_cast<int32_t>(n), static_cast<int32_t>(d));
}

void SDKStdAreaInchC::SetRationalValue(int i, Rational value) {
    SDKTagBaseC* pixels = nullptr;
    Rational resolution;
    if (i != 0 || !Resolution(&pixels, &resolution) || value.denominator <= 0) {
        SDKTagRatC::SetRationalValue(i, value);
        return;
    }
    // inches * resolution, to the nearest pixel
    const int64_t n = static_cast<int64_t>(value.numerator) * resolution.numerator;
    const int64_t d = static_cast<int64_t>(value.denominator) * resolution.denominator;
    // Adding half the divisor with the sign of n rounds halves away from zero. 17/2 inches at
    // 300/1 gives n = 5100 and d = 2, and 5101 / 2 = 2550 pixels; 1/200 inch is 1.5 pixels, and
    // (300 + 100) / 200 = 2.
    int64_t px = (n >= 0 ? n + d / 2 : n - d / 2) / d;
    if (px > INT32_MAX) px = INT32_MAX;
    if (px < INT32_MIN) px = INT32_MIN;
    pixels->SetLong(0, static_cast<int32_t>(px));
}

SDKStdConfig1C::SDKStdConfig1C(SDKDriverBaseC* driver) : SDKStdTagAsciiC(driver, isis::TAG_CONFIG_1) {}

std::string StockTagName(uint16_t number, const char* name) {
    if (name) return name;
    if (const StockTagDef* def = FindStockTag(number)) return def->name;
    return "Tag" + std::to_string(number);
}

}  // namespace orv::kit
