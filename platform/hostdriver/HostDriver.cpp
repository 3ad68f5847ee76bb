#include "HostDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "CodeAddress.h"
#include "HostDialog.h"
#include "HostTagTable.h"
#include "KitCapabilities.h"
#include "PageRenderer.h"
#include "SDKMsg.h"
#include "SheetPlan.h"
#include "StockTags.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using namespace orv;
using namespace orv::kit;

namespace hostdriver {

namespace {
using ChoiceFactory = std::function<SDKChoiceC*()>;

const SDKCapabilityC kCapabilities[] = {
    {cap::kSectionRow, cap::kSection},
    {cap::kFeeder, 1},  // a sheet feeder
    // Pages render at once: a minute without the next piece means the scan
    // thread hangs, and the application gets -4405 rather than waiting on.
    {cap::kScanWaitTimeout, 60000},
    {0, 0},
};

// Tags whose values are kept per window (1690: 1, 2 front, -1, -2 back; 0
// the settings every window starts from).
bool Windowed(uint16_t number) {
    static const uint16_t kWindowed[] = {256, 257, 258, 277, 282, 283, 286, 287, 5792};
    return std::find(std::begin(kWindowed), std::end(kWindowed), number) != std::end(kWindowed);
}

// Values that are no settings: the window selector, the call-back address,
// what the scan reports.
bool Unsaved(uint16_t number) {
    return number == isis::TAG_WINDOW || number == kCancelCallbackTag || number == 1818 || number == isis::TAG_JOBSEPDETECTED;
}

template <typename Base>
class CHostTag : public SDKStdTagC<Base> {
public:
    CHostTag(SDKDriverBaseC* driver, uint16_t number, ChoiceFactory choices)
        : SDKStdTagC<Base>(driver, number), m_choices(std::move(choices)) {}
    uint16_t TagNumber() override { return this->m_number; }
    SDKChoiceC* GetChoiceList() override { return m_choices(); }
    BOOL IsSavedToFile() override { return !Unsaved(this->m_number); }
    // By number: the host's values share a settings section with the driver
    // module's and the flatbed's, whose keys are names.
    std::string SettingsKey() override { return std::to_string(this->m_number); }
    // A page's image tags come from its window; stored back they would
    // overwrite the settings every window starts from.
    BOOL TakesScanValues() override { return !Windowed(this->m_number); }
    int GetIndexTags(const char* const** names) override {
        static const char* const kIndex[] = {"Window"};
        *names = Windowed(this->m_number) ? kIndex : nullptr;
        return Windowed(this->m_number) ? 1 : 0;
    }

private:
    ChoiceFactory m_choices;
};

// The host keeps square pixels: its Y resolution follows the X one (a Y
// resolution set afterwards stands). The core answers the Y resolution
// itself and passes only the X one to the feeder side.
class CXResolutionTag : public CHostTag<SDKTagRatC> {
public:
    using CHostTag<SDKTagRatC>::CHostTag;
    void SetRational(int i, int32_t numerator, int32_t denominator) override {
        CHostTag<SDKTagRatC>::SetRational(i, numerator, denominator);
        if (SDKTagBaseC* y = m_pKitDriver->FindTag(isis::TAG_YRESOLUTION)) y->SetRational(i, numerator, denominator);
    }
};

// The page size (1294): one of the host's pages, which becomes the area of
// the current window at its resolution, from the corner (the host table's rule).
class CPageSizeTag : public CHostTag<SDKTagAsciiC> {
public:
    explicit CPageSizeTag(SDKDriverBaseC* driver)
        : CHostTag<SDKTagAsciiC>(driver, isis::TAG_PAGESIZE, [] { return PageChoices(); }) {}
    // A name the host does not list changes nothing.
    void SetAscii(const char* text) override {
        HostTagTable table;
        for (uint16_t number : {isis::TAG_XRESOLUTION, isis::TAG_YRESOLUTION}) {
            const Rational r = m_pKitDriver->FindTag(number)->GetRational(0);
            table.SetRational(number, 0, r.numerator, r.denominator);
        }
        if (!text || table.SetText(isis::TAG_PAGESIZE, text) != kHostOk) return;
        CHostTag<SDKTagAsciiC>::SetAscii(text);
        for (uint16_t number : {isis::TAG_IMAGEWIDTH, isis::TAG_IMAGELENGTH, isis::TAG_XPOSITION, isis::TAG_YPOSITION}) {
            int32_t value = 0;
            table.GetLong(number, 0, &value);
            m_pKitDriver->FindTag(number)->SetLong(0, value);
        }
    }

private:
    static SDKChoiceC* PageChoices() {
        const HostTagTable table;
        char current[kHostTextMax] = {};
        table.GetDefaultText(isis::TAG_PAGESIZE, current, sizeof current);
        int32_t count = 0;
        table.ChoiceCount(isis::TAG_PAGESIZE, &count);
        std::vector<SDKChoiceItemC> items;
        int defaultItem = 0;
        for (int32_t i = 0; i < count; ++i) {
            char name[kHostTextMax] = {};
            table.ChoiceText(isis::TAG_PAGESIZE, static_cast<uint16_t>(i), name, sizeof name);
            if (std::strcmp(name, current) == 0) defaultItem = i;
            items.push_back(SDKChoiceItemC{name});
        }
        return new SDKChoiceListAsciiC(std::move(items), defaultItem);
    }
};

// The buttons (1818) are read from the settings at each read: the core polls them.
class CButtonTag : public CHostTag<SDKTagLongC> {
public:
    explicit CButtonTag(SDKDriverBaseC* driver)
        : CHostTag<SDKTagLongC>(driver, 1818, [] { return new SDKChoiceAnyLongC(0); }) {}
    int32_t GetLong(int) override {
        return HostSettingsKey(m_pKitDriver->ModuleBaseName()).ReadButtons();
    }
};

// The gamma table a gamma file fills (PIX_DRV_READGAMMAFILE), reached by name.
class CNamedTag : public SDKTagLongC {
public:
    CNamedTag(SDKDriverBaseC* driver, const char* name, ChoiceFactory choices)
        : SDKTagLongC(driver, name), m_choices(std::move(choices)) {}
    SDKChoiceC* GetChoiceList() override { return m_choices(); }

private:
    ChoiceFactory m_choices;
};

// The colour mode and the sides as the host's own dialog lists them: views
// of the tags that hold them (samples per pixel and bits per sample; the scan
// type, 4 duplex), reached by name only, saved through those tags.
class CViewTag : public SDKTagAsciiC {
public:
    struct Choice {
        const char* text;
        bool (*shown)(CHostDriver&);     // whether the tags hold this choice
        void (*choose)(CHostDriver&);    // puts the tags to it
    };
    CViewTag(CHostDriver* driver, const char* name, std::vector<Choice> choices)
        : SDKTagAsciiC(driver, name), m_host(*driver), m_choices(std::move(choices)) {}
    SDKChoiceC* GetChoiceList() override {
        std::vector<SDKChoiceItemC> items;
        for (const Choice& c : m_choices) items.push_back(SDKChoiceItemC{c.text});
        return new SDKChoiceListAsciiC(std::move(items), 0);
    }
    std::string GetAsciiValue() override {
        for (const Choice& c : m_choices)
            if (c.shown(m_host)) return c.text;
        return m_choices.front().text;
    }
    void SetAsciiValue(const char* text) override {
        for (const Choice& c : m_choices)
            if (text && std::strcmp(text, c.text) == 0 && !c.shown(m_host)) c.choose(m_host);
    }

private:
    CHostDriver& m_host;
    std::vector<Choice> m_choices;
};

void SetTagLong(CHostDriver& host, uint16_t number, int32_t value) { host.FindTag(number)->SetLong(0, value); }

// The page's kind follows the host's rule for a page (PageWindow): colour
// with three samples, black and white with one bit, gray otherwise.
std::vector<CViewTag::Choice> ColourModes() {
    return {
        {"Black and white",
         [](CHostDriver& h) { return h.Long(isis::TAG_SAMPLESPERPIXEL) != 3 && h.Long(isis::TAG_BITSPERSAMPLE) == 1; },
         [](CHostDriver& h) {
             SetTagLong(h, isis::TAG_SAMPLESPERPIXEL, 1);
             SetTagLong(h, isis::TAG_BITSPERSAMPLE, 1);
         }},
        {"Gray",
         [](CHostDriver& h) { return h.Long(isis::TAG_SAMPLESPERPIXEL) != 3 && h.Long(isis::TAG_BITSPERSAMPLE) != 1; },
         [](CHostDriver& h) {
             SetTagLong(h, isis::TAG_SAMPLESPERPIXEL, 1);
             SetTagLong(h, isis::TAG_BITSPERSAMPLE, 8);
         }},
        {"Color", [](CHostDriver& h) { return h.Long(isis::TAG_SAMPLESPERPIXEL) == 3; },
         [](CHostDriver& h) {
             SetTagLong(h, isis::TAG_SAMPLESPERPIXEL, 3);
             SetTagLong(h, isis::TAG_BITSPERSAMPLE, 8);
         }},
    };
}

constexpr int32_t kDuplexScan = 4;   // the scan type of both sides
constexpr int32_t kSimplexScan = 1;  // the host's default, one side

std::vector<CViewTag::Choice> Sides() {
    return {
        {"Simplex", [](CHostDriver& h) { return h.Long(isis::TAG_SCANTYPE) != kDuplexScan; },
         [](CHostDriver& h) { SetTagLong(h, isis::TAG_SCANTYPE, kSimplexScan); }},
        {"Duplex", [](CHostDriver& h) { return h.Long(isis::TAG_SCANTYPE) == kDuplexScan; },
         [](CHostDriver& h) { SetTagLong(h, isis::TAG_SCANTYPE, kDuplexScan); }},
    };
}

// Host tags beyond the table's: the windows, the scan type, and what
// a scan reports.
struct ExtraTag {
    uint16_t number;
    int32_t low, high, defaultValue;
};
const ExtraTag kExtraTags[] = {
    {isis::TAG_SCANTYPE, 1, 4, 1},             // 4: duplex
    {isis::TAG_WINDOW_COUNT_FRONT, 0, 2, 1},
    {isis::TAG_WINDOW_COUNT_BACK, 0, 2, 1},
    {isis::TAG_JOBSEPDETECTED, 0, 1, 0},
    {5792, 0, 1, 0},                           // detect page type
    {5363, 0, 1, 0},                           // TWAIN scan mode
};
}  // namespace

namespace {

constexpr int32_t kToneLow = 0;
constexpr int32_t kToneHigh = 255;

// Brightness and contrast, plain and under text enhancement.
bool IsToneTag(uint16_t number) {
    return number == isis::TAG_CONTRAST || number == isis::TAG_BRIGHTNESS || number == isis::TAG_TEXT_ENHANCE_BRIGHTNESS ||
           number == isis::TAG_TEXT_ENHANCE_CONTRAST;
}

// The gamma tables (1384 to 1387): 256 values each, so a value holds that
// many elements (the kit grows no tag past its elements).
constexpr uint16_t kFirstGammaTable = 1384;
constexpr uint16_t kLastGammaTable = 1387;
constexpr int kGammaTableValues = 256;
bool IsGammaTable(uint16_t number) { return number >= kFirstGammaTable && number <= kLastGammaTable; }

}  // namespace

CHostDriver::CHostDriver() {
    const HostTagTable table;
    // The page size first: a settings file restored in tag order then sets
    // the area it saved after the page size's own.
    m_tags.emplace_back(new CPageSizeTag(this));
    for (size_t i = 0;; ++i) {
        uint16_t number = 0;
        if (!table.TagAt(i, &number)) break;
        uint16_t type = 0;
        table.TypeOf(number, &type);
        if (number == 1818) {
            m_tags.emplace_back(new CButtonTag(this));
        } else if (number == isis::TAG_PAGESIZE) {
            continue;  // made first (above)
        } else if (type == isis::kTagTypeRational) {
            int32_t n = 300, d = 1;
            table.GetDefaultRational(number, &n, &d);
            const Rational def{n, d};
            if (number == isis::TAG_XRESOLUTION || number == isis::TAG_YRESOLUTION) {
                auto choices = [def] {
                    return new SDKChoiceListRatC({{100, 1}, {150, 1}, {200, 1}, {300, 1}, {400, 1}, {500, 1}, {600, 1}}, def);
                };
                if (number == isis::TAG_XRESOLUTION)
                    m_tags.emplace_back(new CXResolutionTag(this, number, choices));
                else
                    m_tags.emplace_back(new CHostTag<SDKTagRatC>(this, number, choices));
            } else {
                m_tags.emplace_back(new CHostTag<SDKTagRatC>(
                    this, number, [def] { return new SDKChoiceRangeC(Rational{0, 1}, Rational{65535, 1}, Rational{1, 1000}, def); }));
            }
        } else if (type == isis::kTagTypeAscii) {
            char text[kHostTextMax] = {};
            table.GetDefaultText(number, text, sizeof text);
            const std::string def = text;
            m_tags.emplace_back(new CHostTag<SDKTagAsciiC>(this, number, [def] { return new SDKChoiceAnyAsciiC(def); }));
        } else {
            int32_t def = 0;
            table.GetDefaultLong(number, &def);
            if (number == isis::TAG_WINDOW) def = 0;  // the settings every window starts from
            const bool area = number == isis::TAG_IMAGEWIDTH || number == isis::TAG_IMAGELENGTH ||
                              number == isis::TAG_XPOSITION || number == isis::TAG_YPOSITION;
            if (area) {
                const bool across = number == isis::TAG_IMAGEWIDTH || number == isis::TAG_XPOSITION;
                m_tags.emplace_back(new CHostTag<SDKTagLongC>(this, number, [this, across, def] {
                    return new SDKChoiceRangeC(0, LargestAreaPixels(across, 65535), 1, def);
                }));
            } else if (IsToneTag(number)) {
                // A range, as a scanner's brightness and contrast are: the
                // settings dialog's sliders take their ends from it.
                m_tags.emplace_back(new CHostTag<SDKTagLongC>(
                    this, number, [def] { return new SDKChoiceRangeC(kToneLow, kToneHigh, 1, def); }));
            } else if (IsGammaTable(number)) {
                m_tags.emplace_back(new CHostTag<SDKTagLongC>(this, number, [def] {
                    return new SDKChoiceRangeC(Rational{0, 1}, Rational{255, 1}, Rational{1, 1}, Rational{def, 1},
                                               kGammaTableValues);
                }));
            } else {
                m_tags.emplace_back(new CHostTag<SDKTagLongC>(this, number, [def] { return new SDKChoiceAnyLongC(def); }));
            }
        }
    }
    for (const ExtraTag& extra : kExtraTags) {
        if (table.Knows(extra.number)) continue;
        m_tags.emplace_back(new CHostTag<SDKTagLongC>(this, extra.number, [extra] {
            return new SDKChoiceRangeC(extra.low, extra.high, 1, extra.defaultValue);
        }));
    }
    m_tags.emplace_back(new CNamedTag(this, "GammaTableBuffer", [] {
        return new SDKChoiceRangeC(Rational{0, 1}, Rational{255, 1}, Rational{1, 1}, Rational{0, 1}, 256);
    }));
    m_tags.emplace_back(new CNamedTag(this, "GammaTableBufferLength", [] { return new SDKChoiceAnyLongC(0); }));
    m_tags.emplace_back(new CViewTag(this, HOST_COLOR_MODE_TAG, ColourModes()));
    m_tags.emplace_back(new CViewTag(this, HOST_SIDES_TAG, Sides()));
    for (uint16_t text : {uint16_t(5927)}) {  // serial number
        if (!table.Knows(text))
            m_tags.emplace_back(new CHostTag<SDKTagAsciiC>(this, text, [] { return new SDKChoiceAnyAsciiC("SIM0000001"); }));
    }
}

CHostDriver::~CHostDriver() = default;

const SDKCapabilityC* CHostDriver::GetCapabilities() { return kCapabilities; }

bool CHostDriver::LargestAreaInch(bool across, Rational* inches) {
    *inches = across ? Rational{kLargestAcrossHalves, 2} : Rational{kLargestAlong, 1};
    return true;
}

bool CHostDriver::GetDriverString(int32_t id, char* buffer, size_t size) {
    constexpr int32_t kStringName = -129;
    constexpr UINT kNameResource = 129;
    if (id == kStringName && buffer && size) {
        return LoadStringA(m_hModule, kNameResource, buffer, static_cast<int>(size)) > 0;
    }
    return SDKDriverBaseC::GetDriverString(id, buffer, size);
}

int CHostDriver::HandleMessage(uint32_t hDriver, uint16_t msg, int32_t p1, int32_t p2) {
    // The call-back slot is called: it takes only the address of a function
    // of a loaded module (0: none), never any other number.
    if (isis::TagOf(p1) == kCancelCallbackTag &&
        ((msg == isis::PIX_TAG_SET_LONG && p2 != 0 && !orv::IsModuleCodeAddress(static_cast<uint32_t>(p2))) ||
         msg == isis::PIX_TAG_SET_RATIONAL || msg == isis::PIX_TAG_SET_LENGTH)) {
        return isis::kBadArgument;
    }
    if (msg == isis::PIX_DRV_SET_MORE && static_cast<uint32_t>(p2) == kHostDialogFlag)
        return RunDialog(kHostDialogTemplate, p1, p2);
    // The simulated device takes gamma and parameters as they are: nothing
    // to send, and nothing for the next driver.
    if (msg == isis::PIX_DRV_SENDGAMMA || msg == isis::PIX_DRV_SENDPARAMS) return isis::kOk;
    return SDKDriverBaseC::HandleMessage(hDriver, msg, p1, p2);
}

void CHostDriver::StartDriver() {
    SDKDriverBaseC::StartDriver();
    TakeSettingsTags();
}

// The settings' tag values ("Tags": "277=3;258=8"), checked against the host's
// table, become the driver's values as it starts (windowed tags: the settings
// every window starts from). A line it cannot take is named in the log.
void CHostDriver::TakeSettingsTags() {
    const std::string text = Settings().ReadTags();
    HostTagTable table;
    std::string refused;
    for (const std::string& line : HostTagTable::SettingLines(text)) {
        uint16_t number = 0, index = 0;
        std::string value;
        SDKTagBaseC* tag = nullptr;
        uint16_t type = 0;
        if (!HostTagTable::ParseLine(line, &number, &index, &value) || !table.Seed(number, index, value) ||
            !table.TypeOf(number, &type) || (tag = FindTag(number)) == nullptr) {
            refused += " " + line;
            continue;
        }
        if (type == isis::kTagTypeAscii) {
            char buffer[kHostTextMax] = {};
            table.GetText(number, buffer, sizeof buffer);
            tag->SetAscii(buffer);
        } else if (type == isis::kTagTypeRational) {
            int32_t n = 0, d = 1;
            table.GetRational(number, index, &n, &d);
            tag->SetRational(index, n, d);
        } else {
            int32_t v = 0;
            table.GetLong(number, index, &v);
            tag->SetLong(index, v);
        }
    }
    if (!refused.empty()) NoteLine(std::string("settings: ") + kValueTags + " cannot take:" + refused);
}

int32_t CHostDriver::Long(uint16_t tag) {
    SDKTagBaseC* t = FindTag(tag);
    return t ? t->GetLong(0) : 0;
}

CHostDriver::PageWindow CHostDriver::WindowOf(int32_t window) {
    SDKTagBaseC* selector = FindTag(isis::TAG_WINDOW);
    const int32_t before = selector->GetLong(0);
    selector->SetLong(0, window);
    const auto dpi = [this](uint16_t tag) {
        const Rational r = FindTag(tag)->GetRational(0);
        return r.denominator > 0 && r.numerator > 0 ? static_cast<uint32_t>(r.numerator / r.denominator) : 300u;
    };
    PageWindow page;
    plt470sim::ScanWindow& w = page.render;
    page.xres = FindTag(isis::TAG_XRESOLUTION)->GetRational(0);
    page.yres = FindTag(isis::TAG_YRESOLUTION)->GetRational(0);
    const uint32_t xres = std::clamp(dpi(isis::TAG_XRESOLUTION), 1u, 1200u);
    const uint32_t yres = std::clamp(dpi(isis::TAG_YRESOLUTION), 1u, 1200u);
    w.xResolution = static_cast<uint16_t>(xres);
    w.yResolution = static_cast<uint16_t>(yres);
    const auto pixels = [this](uint16_t tag) { return static_cast<uint32_t>(std::max<int32_t>(0, Long(tag))); };
    const uint32_t widthPixels = pixels(isis::TAG_IMAGEWIDTH);
    w.left = pixels(isis::TAG_XPOSITION) * 1200u / xres;
    w.top = pixels(isis::TAG_YPOSITION) * 1200u / yres;
    w.width = widthPixels * 1200u / xres;
    w.length = pixels(isis::TAG_IMAGELENGTH) * 1200u / yres;
    const int32_t samples = Long(isis::TAG_SAMPLESPERPIXEL);
    const int32_t bits = Long(isis::TAG_BITSPERSAMPLE);
    if (samples == 3) {
        w.composition = plt470sim::Composition::Colour;
        w.bitDepth = 8;
    } else if (bits == 1) {
        w.composition = plt470sim::Composition::Lineart;
        w.bitDepth = 1;
    } else {
        w.composition = plt470sim::Composition::Gray;
        w.bitDepth = 8;
    }
    w.feeder = true;
    w.bytesPerLine = (widthPixels * w.bitsPerPixel() + 7) / 8;
    w.lineCount = pixels(isis::TAG_IMAGELENGTH);
    page.width = static_cast<int32_t>(widthPixels);
    page.length = static_cast<int32_t>(w.lineCount);
    page.bits = static_cast<int32_t>(w.bitDepth);
    page.samples = samples == 3 ? 3 : 1;
    selector->SetLong(0, before);
    return page;
}

void CHostDriver::ScanBatchStart(DWORD) {
    m_settings = Settings().Read();
    if (!m_settings.problems.empty()) NoteLine("settings: " + m_settings.problems);
    m_front = WindowOf(1);
    m_back = WindowOf(-1);
    m_duplex = Long(isis::TAG_SCANTYPE) == 4;
    m_sheet = 0;
    m_backPending = false;
    m_jamThisPage = false;
}

// Manual feed without a sheet: asks the call-back every kManualFeedPollMs
// from this (the scan) thread and looks for a sheet put in by hand (the
// settings' sheet count). False when cancelled or after the limit.
bool CHostDriver::WaitForHandFedSheet() {
    for (DWORD waited = 0; waited < kManualFeedWaitLimitMs; waited += kManualFeedPollMs) {
        Sleep(kManualFeedPollMs);
        if (m_bCancelRequested || m_bStopRequested) return false;
        const uint32_t address = static_cast<uint32_t>(Long(kCancelCallbackTag));
        const auto query = reinterpret_cast<CancelQueryFn>(static_cast<uintptr_t>(address));
        if (orv::IsModuleCodeAddress(address) && query() != 0) return false;
        const HostSettings now = Settings().Read();
        if (now.sheets > 0) {
            m_settings.sheets = now.sheets;
            return true;
        }
    }
    return false;
}

BOOL CHostDriver::ScanPageLoaded(DWORD) {
    if (m_backPending) return TRUE;
    // A double feed shows when the sheet is picked: the page start decides,
    // and its failure answers the page question.
    if (m_settings.sheets > 0) return m_sheet + 1 == m_settings.doubleFeedSheet ? FALSE : TRUE;
    if (Long(isis::TAG_MANUALFEED) != 0) return WaitForHandFedSheet() ? TRUE : FALSE;
    return FALSE;
}

void CHostDriver::ScanPageStart(DWORD) {
    m_line = 0;
    if (m_backPending) {
        m_backPending = false;
        m_rear = true;
        return;
    }
    if (m_settings.sheets <= 0) throw static_cast<int>(isis::kNoPage);
    const int next = m_sheet + 1;
    if (next == m_settings.doubleFeedSheet) {
        // Two sheets pulled at once: the feed stops, the sheet stays.
        m_settings.doubleFeedSheet = 0;
        Settings().ClearFault(kValueDoubleFeedSheet);
        throw static_cast<int>(isis::kDoubleFeed);
    }
    m_sheet = next;
    --m_settings.sheets;
    Settings().WriteSheets(m_settings.sheets);
    m_rear = false;
    m_backPending = m_duplex;
    if (m_sheet == m_settings.jamSheet) {
        m_jamThisPage = true;
        m_settings.jamSheet = 0;
        Settings().ClearFault(kValueJamSheet);
    }
}

void CHostDriver::ScanForwardTags(DWORD flags) {
    SDKDriverBaseC::ScanForwardTags(flags);
    // The kit reports the tags of the window it numbers the page with; the
    // page is the side's window.
    const PageWindow& page = m_rear ? m_back : m_front;
    PutScanMessage(new SDKMsgTagLongC(isis::TAG_IMAGEWIDTH, page.width));
    PutScanMessage(new SDKMsgTagLongC(isis::TAG_IMAGELENGTH, page.length));
    PutScanMessage(new SDKMsgTagLongC(isis::TAG_BITSPERSAMPLE, page.bits));
    PutScanMessage(new SDKMsgTagLongC(isis::TAG_SAMPLESPERPIXEL, page.samples));
    // What the levels mean: the camera's gray and colour levels have 0 for
    // black, its 1-bit pages 1 for ink.
    PutScanMessage(new SDKMsgTagLongC(isis::TAG_PHOTOMETRICINTERPRETATION, page.samples == 3 ? 2 : page.bits == 1 ? 0 : 1));
    PutScanMessage(new SDKMsgTagRatC(isis::TAG_XRESOLUTION, page.xres.numerator, page.xres.denominator));
    PutScanMessage(new SDKMsgTagRatC(isis::TAG_YRESOLUTION, page.yres.numerator, page.yres.denominator));
    if (m_rear) return;
    if (m_settings.jobSeparators.count(m_sheet)) PutScanMessage(new SDKMsgTagLongC(isis::TAG_JOBSEPDETECTED, 1));
    if (m_settings.barcodes.count(m_sheet)) PutScanMessage(new SDKMsgBardataReadyC());
}

void CHostDriver::ScanReadData(SDKMsgC** msg, DWORD) {
    const plt470sim::ScanWindow& window = (m_rear ? m_back : m_front).render;
    const uint32_t lines = window.lineCount;
    const uint32_t jamLine = lines / 2;
    if (m_jamThisPage && m_line >= jamLine) {
        // The sheet is stuck half way: it is used up, and so is its back.
        m_jamThisPage = false;
        m_backPending = false;
        throw static_cast<int>(isis::kPaperJam);
    }
    if (m_line >= lines) throw static_cast<int>(isis::kEndOfZone);
    uint32_t count = std::max<uint32_t>(1, kPieceBytes / std::max<uint32_t>(1, window.bytesPerLine));
    count = std::min(count, lines - m_line);
    if (m_jamThisPage) count = std::min(count, jamLine - m_line);
    const SheetMarkedPage page(m_sheet);
    // The host's camera is calibrated: paper near white, ink near black.
    plt470sim::Tone camera;
    camera.calibrated = true;
    const plt470sim::Bytes bytes = plt470sim::renderLines(
        page, window, m_rear ? plt470sim::Side::Rear : plt470sim::Side::Front, m_line, count, &camera);
    m_line += count;
    *msg = SDKMsgDataC::Create(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!*msg) throw static_cast<int>(isis::kOutOfMemory);
}

void CHostDriver::ScanBatchFinish(DWORD) { m_backPending = false; }

}  // namespace hostdriver
