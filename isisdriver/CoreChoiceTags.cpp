/*
 * Gives driver tags choices and values that depend on the ISIS core or on other driver state, with
 * a substitute for when that source has nothing. A list tag is built with one hook operation;
 * GetChoiceList hands the current hook to the tag's cache and turns to Fallback when no list comes
 * back. Feeder, Config_1, PlatenLength and FlatbedScannerID keep no such list and derive their
 * answer when asked, from the core, another tag or a module string.
 */
#include "CoreChoiceTags.h"

#include <cstring>
#include <memory>

#include "KitRuntime.h"
#include "SDKDriver.h"
#include "orv/IsisTags.h"

namespace orv::pxn {

using namespace isis;

// Reduces to 17/1, so the platen length below is the Y resolution times 17.
const Rational kMaxScanLength = kit::ReduceRational(20400, 1200);  // inch

namespace {
constexpr int32_t kFullNameItemValue = 150;  // travels with the Config_1 item as the kit's
constexpr int kDriverStringScannerName = 129;
constexpr const char* kFlatbedWord = "Flatbed";
constexpr const char* kFlatbedFallback = "Flatbed Scanner Unit";
constexpr const char* kDpiFormat = "%d dpi";

// Exactly one pointer of the source is set, and it must suit the tag's kind: Longs goes with
// kValues and kResolutions, Sizes with kPageSizes.
CoreChoiceSource Longs(int (*op)(IOrvTagHook*, IEnumLong**)) { return {op, nullptr}; }
CoreChoiceSource Sizes(int (*op)(IOrvTagHook*, IEnumPageSize**)) { return {nullptr, op}; }
}  // namespace

template <typename Base>
SDKChoiceC* CCoreListTagC<Base>::GetChoiceList() {
    SDK_DRIVERC* driver = this->m_pDriver;
    const auto place = [driver] { return driver->DriverTags().DocumentPlace.StoredPlace(); };
    if (SDKChoiceC* choices = m_cache.MakeChoices(driver->TagHook(), place)) return choices;
    return Fallback();
}

// GetChoiceList is defined here and only declared in the header, so each kit base in use needs its
// instantiation; a new base without one fails to link.
template class CCoreListTagC<kit::SDKStdTagLongC>;
template class CCoreListTagC<kit::SDKStdTagAsciiC>;
template class CCoreListTagC<kit::SDKStdTagRatC>;
template class CCoreListTagC<kit::SDKTagAsciiC>;

CDocumentPlaceTag::CDocumentPlaceTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CCoreLongTagC(driver, row, CoreChoiceKind::kValues,
                    Longs([](IOrvTagHook* h, IEnumLong** out) { return h->GetDocumentPlaceList(out); }), kitDriver,
                    TAG_DOCUMENT_PLACE, row.name) {}

// Uses the stored value, or 0 when nothing is stored. Asking for the tag's default instead would
// lead back to the choice lists.
SDKChoiceC* CDocumentPlaceTag::Fallback() { return new kit::SDKChoiceAnyLongC(StoredLong(0, 0), m_dwChoiceFlags); }

CScanAheadTag::CScanAheadTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CCoreLongTagC(driver, row, CoreChoiceKind::kValues,
                    Longs([](IOrvTagHook* h, IEnumLong** out) { return h->GetScanAheadList(out); }), kitDriver,
                    TAG_SCANAHEAD, row.name) {}

SDKChoiceC* CScanAheadTag::Fallback() { return new kit::SDKChoiceListLongC({0, 1}, 0, m_dwChoiceFlags); }

CScanTypeTag::CScanTypeTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CCoreLongTagC(driver, row, CoreChoiceKind::kValues,
                    Longs([](IOrvTagHook* h, IEnumLong** out) { return h->Unsupported5(out); }), kitDriver,
                    TAG_SCANTYPE, row.name) {}

CPageSizeTag::CPageSizeTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CCoreAsciiTagC(driver, row, CoreChoiceKind::kPageSizes,
                     Sizes([](IOrvTagHook* h, IEnumPageSize** out) { return h->GetPageSizeEnum(out); }), kitDriver,
                     TAG_PAGESIZE, row.name) {}

CDefaultPageSizeTag::CDefaultPageSizeTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CCoreAsciiTagC(driver, row, CoreChoiceKind::kPageSizes,
                     Sizes([](IOrvTagHook* h, IEnumPageSize** out) { return h->GetPageSizeList(out); }), kitDriver,
                     TAG_CONFIG_2, row.name) {}

CXResolutionTag::CXResolutionTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CCoreListTagC(driver, row, CoreChoiceKind::kResolutions,
                    Longs([](IOrvTagHook* h, IEnumLong** out) { return h->GetXResolutionEnum(out); }), kitDriver,
                    TAG_XRESOLUTION, row.name) {}

// The format comes from a translation file: its "%d" is replaced, never
// handed to a printf-style call.
const char* CXResolutionTag::GetChoiceText(int i) {
    static std::string shown;  // valid until the next call, for any tag
    shown.clear();
    std::unique_ptr<SDKChoiceC> choices(GetChoices());
    Rational r;
    // The range check comes before the cast: index 65536 would otherwise wrap to 0 and show the
    // first resolution. A missing list, a bad index or an unreadable entry gives an empty text.
    if (!choices || i < 0 || i >= choices->Count() || !choices->GetRational(static_cast<uint16_t>(i), &r))
        return shown.c_str();
    // Whole dots only: 600/1 gives 600, and so does 1201/2. With a zero denominator the numerator
    // stands alone.
    const int32_t dpi = r.denominator ? r.numerator / r.denominator : r.numerator;
    shown = kit::KitTranslate(kDpiFormat);
    const size_t at = shown.find("%d");
    // Only the first mark is replaced, so 600 shows as "600 dpi" when untranslated. A translation
    // without the mark is shown as it is.
    if (at != std::string::npos) shown.replace(at, 2, std::to_string(dpi));
    return shown.c_str();
}

CPageSizeUITag::CPageSizeUITag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CCoreListTagC(driver, row, CoreChoiceKind::kPageSizes,
                    Sizes([](IOrvTagHook* h, IEnumPageSize** out) { return h->GetPageSizeEnum2(out); }), kitDriver,
                    row.name) {}

void CPageSizeUITag::SetAsciiValue(const char* text) {
    // The tag's own value is set first; if that throws, PageSize keeps what it had.
    CCoreListTagC::SetAsciiValue(text);
    if (kit::SDKTagBaseC* pageSize = m_pKitDriver ? m_pKitDriver->FindTag(TAG_PAGESIZE) : nullptr)
        pageSize->SetAscii(text);
}

SDKChoiceC* CPageSizeUITag::Fallback() { return new kit::SDKChoiceAnyAsciiC(StoredAscii(std::string()), m_dwChoiceFlags); }

CFeederTag::CFeederTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CDriverTagC(driver, row, kitDriver, TAG_FEEDER, row.name) {}

int32_t CFeederTag::GetLongValue(int i) {
    // The stored value is left alone: only the reading passes through the hook, and without a hook
    // it comes out as stored.
    const int32_t stored = CDriverTagC::GetLongValue(i);
    IOrvTagHook* hook = m_pDriver->TagHook();
    return hook ? hook->AdjustFeederValue(stored) : stored;
}

CConfig1Tag::CConfig1Tag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CDriverTagC(driver, row, kitDriver) {}

bool CConfig1Tag::FullName(std::string* name) {
    IISISCore* core = m_pDriver->Core();
    HeldRef<IOrvScannerInformation> info;
    // The information object is asked for at each call, even when the name is already kept, so
    // false means that the core cannot answer now.
    if (!core || core->GetScannerInformationObject(&info.p) != 0 || !info.p) return false;
    std::lock_guard<std::mutex> hold(m_lock);
    // The text is copied while info still holds the object. A null name leaves m_fullName empty:
    // the call returns true with an empty name, and the next one tries again.
    if (m_fullName.empty()) {
        const char* full = info.p->GetFullName();
        if (full) m_fullName = full;
    }
    *name = m_fullName;
    return true;
}

void CConfig1Tag::ClearFullName() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_fullName.clear();
}

SDKChoiceC* CConfig1Tag::GetChoiceList() {
    std::string name;
    if (!FullName(&name) || !OwnName() || name.empty()) return CDriverTagC::GetChoiceList();
    // One item for the whole process, made from the first name met.
    static const kit::SDKChoiceItemC item{name, kFullNameItemValue, 0};
    return new kit::SDKChoiceListAsciiC({item}, 0, m_dwChoiceFlags);
}

const char* CConfig1Tag::GetChoiceText(int i) {
    if (m_pDriver->KitSimulation()) return CDriverTagC::GetChoiceText(i);
    static std::string shown;  // valid until the next call, for any tag
    if (!FullName(&shown)) return CDriverTagC::GetChoiceText(i);
    return shown.c_str();
}

CPlatenLengthTag::CPlatenLengthTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver)
    : CDriverTagC(driver, row, kitDriver, row.name) {}

SDKChoiceC* CPlatenLengthTag::GetChoiceList() {
    kit::SDKTagBaseC* yres = m_pKitDriver ? m_pKitDriver->FindTag(TAG_YRESOLUTION) : nullptr;
    const Rational r = yres ? yres->GetRational(0) : Rational{0, 1};
    // The products are taken in 64 bits, as a 32-bit numerator times 17 may not fit. At 300/1 they
    // are 5100 and 1, so the length is 5100 pixels.
    int64_t n = static_cast<int64_t>(r.numerator) * kMaxScanLength.numerator;
    int64_t d = static_cast<int64_t>(r.denominator) * kMaxScanLength.denominator;
    // Halving both terms until they fit 32 bits keeps the quotient up to rounding:
    // 400000000/1000000 gives 6800000000 and 1000000, halved twice to 1700000000 and 250000, still
    // 6800.
    while (n > INT32_MAX || n < INT32_MIN || d > INT32_MAX || d < INT32_MIN) {
        n /= 2;
        d /= 2;
    }
    const Rational length = kit::ReduceRational(static_cast<int32_t>(n), static_cast<int32_t>(d));
    return new kit::SDKChoiceOneLongC(length.numerator / length.denominator, m_dwChoiceFlags);
}

CFlatbedScannerIDTag::CFlatbedScannerIDTag(SDK_DRIVERC* driver, const DriverTagRow& row,
                                           kit::SDKDriverBaseC* kitDriver)
    : CDriverTagC(driver, row, kitDriver, row.name) {}

std::string CFlatbedScannerIDTag::GetAsciiValue() {
    char text[256] = "";
    if (!m_pDriver->GetDriverString(kDriverStringScannerName, text, sizeof text)) text[0] = '\0';
    const std::string translated = kit::KitTranslate(text);
    // Everything before the word is cut: "Office Flatbed A4" gives "Flatbed A4". The search is
    // case-sensitive and runs on the translation, so one that writes the word differently gets the
    // fallback name.
    const size_t at = translated.find(kFlatbedWord);
    return at == std::string::npos ? std::string(kFlatbedFallback) : translated.substr(at);
}

}  // namespace orv::pxn
