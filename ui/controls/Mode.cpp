/*
 * Offers the scan modes the driver and the show request allow and translates between one list
 * entry and several driver tags. An entry's value is either a plain sample and bit format or a
 * tag, with a kind in its high part for text enhancement. Fill builds the list, WantedValue
 * derives the value that the current tags stand for and ShowCurrent selects it. OnSelChange goes
 * the other way through Apply, then shows what the tags now say before the owner refreshes the
 * other controls.
 */
#include "Mode.h"

#include "AutoResolutionGuard.h"
#include "ControlTags.h"
#include "InfoLog.h"
#include "ItemValue.h"
#include "LoadedModules.h"

namespace orv::ui {

namespace {

constexpr DWORD kDetectValue = isis::TAG_DETECTPAGETYPE;  // 5792
constexpr DWORD kBlackAndWhite = MakeFormatValue(1, 1);
constexpr DWORD kGray = MakeFormatValue(1, 8);
constexpr DWORD kColour = MakeFormatValue(3, 8);
constexpr DWORD kErrorDiffusionValue = isis::TAG_DITHER;  // 1280

// Option bits of the show request and the driver's TAG_MODELIMIT bits.
constexpr uint32_t kOptionBinaryOnly = 0x01;
constexpr uint32_t kOptionNoEnhancement = 0x10;
constexpr uint32_t kLimitNoBinary = 0x01;
constexpr uint32_t kLimitNoGray = 0x80;
constexpr uint32_t kLimitNoColour = 0x800000;
constexpr uint32_t kModeLocked = 0x01;  // TAG_USER91

constexpr const char* kErrorDiffusionText = "Error Diffusion";

DWORD TextEnhanceValue(uint8_t kind) { return MakeItemValue(isis::TAG_TEXT_ENHANCE, kind); }

// The window w: s/b, t := 1 form of the page type detection.
void WriteDetectWindow(COrvUICtrl* ui, LONG window, LONG samples, LONG bits, WORD tag) {
    // The window comes first because the three writes after it are meant for that window.
    SetTagLong(ui, isis::TAG_WINDOW, window);
    SetTagLong(ui, isis::TAG_SAMPLESPERPIXEL, samples);
    SetTagLong(ui, isis::TAG_BITSPERSAMPLE, bits);
    SetTagLong(ui, tag, 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMode, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

std::unique_ptr<CModeTextEnhanceChoices> CModeTextEnhanceChoices::Read(COrvUICtrl* ui) {
    // The result is an object even when the count can't be read, so Fill uses it without a null
    // check. Each slot keeps its first hit: choices 0, 1, 3, 4 give first 0 and second 3, and the
    // later 1 and 4 are passed over.
    auto choices = std::make_unique<CModeTextEnhanceChoices>();
    const LongRead count = ReadCount(ui, TAG_USER49);
    if (!count.ok()) return choices;
    for (LONG i = 0; i < count.value; ++i) {
        const LONG value = GetChoiceLong(ui, TAG_USER49, i);  // a failed read counts as 0
        if (!choices->hasFirst && (value == 0 || value == 1)) {
            choices->hasFirst = 1;
            choices->first = static_cast<uint8_t>(value);
        } else if (!choices->hasSecond && (value == 3 || value == 4)) {
            choices->hasSecond = 1;
            choices->second = static_cast<uint8_t>(value);
        }
    }
    return choices;
}

void CMode::Fill() {
    if (!HasWindow(*this)) return;
    COrvUICtrl* ui = UIObjectOf(*this);
    ResetContent();
    m_choices = CModeTextEnhanceChoices::Read(ui);
    const uint32_t limit = static_cast<uint32_t>(GetTagLong(ui, isis::TAG_MODELIMIT));
    const uint32_t options = ShowRequestOf(ui).options;

    if (!(options & (kOptionNoEnhancement | kOptionBinaryOnly)) && !(limit & kLimitNoColour) &&
        GetChoiceCount(ui, isis::TAG_DETECTPAGETYPE) >= 1) {
        AddItem(*this, TranslateUIText(ui, "Detect automatically~COMMONDRIVER"), kDetectValue);
    }
    if (!(limit & kLimitNoBinary)) {
        AddItem(*this, TranslateUIText(ui, "Black and White"), kBlackAndWhite);
        if (!(options & kOptionNoEnhancement)) {
            if (GetChoiceCount(ui, isis::TAG_DITHER) >= 1) {
                AddItem(*this, TranslateUIText(ui, kErrorDiffusionText), kErrorDiffusionValue);
            }
            // A first kind of 0 adds no entry, whether it was found in the choices or is just the
            // default, so hasFirst needn't be asked.
            if (m_choices->first != 0) {
                AddItem(*this, TranslateUIText(ui, "Advanced Text Enhancement"), TextEnhanceValue(m_choices->first));
            }
            if (m_choices->hasSecond) {
                AddItem(*this, TranslateUIText(ui, "Advanced Text Enhancement II"), TextEnhanceValue(m_choices->second));
            }
        }
    }
    // With options 0x01 the gray and colour entries go and black and white can stay; with 0x10 all
    // three can stay, and detection, error diffusion and the text enhancements go.
    if (!(options & kOptionBinaryOnly) && !(limit & kLimitNoGray)) {
        AddItem(*this, TranslateUIText(ui, "256-level Gray"), kGray);
    }
    if (!(options & kOptionBinaryOnly) && !(limit & kLimitNoColour)) {
        AddItem(*this, TranslateUIText(ui, "24-bit Color"), kColour);
    }
    ShowCurrent();
    EnableWindow(!(static_cast<uint32_t>(GetTagLong(ui, TAG_USER91)) & kModeLocked));
}

LONG CMode::ReadDetection(COrvUICtrl* ui, LONG samples, LONG bits) {
    if (IsHostCoreLoaded()) return GetTagLong(ui, isis::TAG_DETECTPAGETYPE);
    // Without the host core the driver answers detection only for colour.
    SetTagLong(ui, isis::TAG_SAMPLESPERPIXEL, 3);
    SetTagLong(ui, isis::TAG_BITSPERSAMPLE, 8);
    const LONG detect = GetTagLong(ui, isis::TAG_DETECTPAGETYPE);
    // Puts the caller's format back, since reading detection had to overwrite it; samples and bits
    // must therefore be the values in force before the call.
    SetTagLong(ui, isis::TAG_SAMPLESPERPIXEL, samples);
    SetTagLong(ui, isis::TAG_BITSPERSAMPLE, bits);
    return detect;
}

DWORD CMode::WantedValue(COrvUICtrl* ui) {
    const LONG samples = GetTagLong(ui, isis::TAG_SAMPLESPERPIXEL);
    const LONG bits = GetTagLong(ui, isis::TAG_BITSPERSAMPLE);
    if (ReadDetection(ui, samples, bits) != 0) return kDetectValue;
    if (samples == 3 && bits == 8) return kColour;
    if (samples == 1 && bits == 8) return kGray;
    if (samples == 1 && bits == 1) {
        // Error diffusion and text enhancement are both 1 sample of 1 bit, so just their own tags
        // tell them apart from plain black and white.
        if (IsErrorDiffusion()) return kErrorDiffusionValue;
        if (GetTagLong(ui, isis::TAG_TEXT_ENHANCE) != 0) {
            return TextEnhanceValue(static_cast<uint8_t>(GetTagLong(ui, TAG_USER49)));
        }
        return kBlackAndWhite;
    }
    return 0;
}

void CMode::ShowCurrent() {
    const DWORD wanted = WantedValue(UIObjectOf(*this));
    if (SelectFirst(*this, [wanted](DWORD value) { return ItemMatches(value, wanted); })) return;
    // Reached when the current mode has no entry, such as gray left out by a limit of 0x80; with
    // black and white gone too, the first entry is taken.
    if (SelectFirst(*this, [](DWORD value) { return value == kBlackAndWhite; })) return;
    SetCurSel(0);
}

bool CMode::IsErrorDiffusion() {
    COrvUICtrl* ui = UIObjectOf(*this);
    const std::string dither = GetTagAscii(ui, isis::TAG_DITHER);
    return dither == kErrorDiffusionText || dither == TranslateUIText(ui, kErrorDiffusionText);
}

void CMode::ApplyDetection(COrvUICtrl* ui) {
    if (IsHostCoreLoaded()) {
        // The bridge counts only along with the host core: it redirects the detection flag to
        // TAG_USER124, while the formats are written the same way.
        const WORD tag = IsTwainBridgeLoaded() ? TAG_USER124 : WORD{isis::TAG_DETECTPAGETYPE};
        WriteDetectWindow(ui, 1, 3, 8, tag);
        WriteDetectWindow(ui, 2, 1, 8, tag);  // 8 bits here, not 1
        WriteDetectWindow(ui, -1, 3, 8, tag);
        WriteDetectWindow(ui, -2, 1, 1, tag);
    } else {
        WriteDetectWindow(ui, 1, 3, 8, isis::TAG_DETECTPAGETYPE);
        WriteDetectWindow(ui, 2, 1, 1, isis::TAG_DETECTPAGETYPE);
        if (GetChoiceCount(ui, isis::TAG_WINDOW_COUNT_FRONT) > 2) {
            SetTagLong(ui, isis::TAG_WINDOW, 3);
            SetTagLong(ui, isis::TAG_DETECTPAGETYPE, 0);
        }
        WriteDetectWindow(ui, -1, 3, 8, isis::TAG_DETECTPAGETYPE);
        WriteDetectWindow(ui, -2, 1, 1, isis::TAG_DETECTPAGETYPE);
        if (GetChoiceCount(ui, isis::TAG_WINDOW_COUNT_BACK) > 2) {
            SetTagLong(ui, isis::TAG_WINDOW, -3);
            SetTagLong(ui, isis::TAG_DETECTPAGETYPE, 0);
        }
    }
    // Goes back to window 0, or later tag writes would still find window -2 or -3 selected.
    SetTagLong(ui, isis::TAG_WINDOW, 0);
}

void CMode::Apply(DWORD value) {
    COrvUICtrl* ui = UIObjectOf(*this);
    if (!HasDriver(ui)) return;
    // The driver's own word for no dither, as its tables translate it.
    SetTagAscii(ui, isis::TAG_DITHER, TranslateUIText(ui, "None").c_str());
    // The special modes exclude one another, so dither, enhancement and detection are all cleared
    // before one is set; a plain format needs them to stay off.
    SetTagLong(ui, isis::TAG_TEXT_ENHANCE, 0);
    SetTagLong(ui, isis::TAG_DETECTPAGETYPE, 0);
    // Lives until Apply returns, so it covers the format writes of the switch but not the clearing
    // above.
    CAutoResolutionGuard guard(ui);
    switch (ItemTag(value)) {
    case isis::TAG_DETECTPAGETYPE:
        ApplyDetection(ui);
        break;
    case isis::TAG_DITHER:
        SetTagLong(ui, isis::TAG_SAMPLESPERPIXEL, 1);
        SetTagLong(ui, isis::TAG_BITSPERSAMPLE, 1);
        // Written untranslated, unlike the word for no dither; IsErrorDiffusion accepts either
        // form when it is read back.
        SetTagAscii(ui, isis::TAG_DITHER, kErrorDiffusionText);
        break;
    case isis::TAG_TEXT_ENHANCE:
        SetTagLong(ui, isis::TAG_SAMPLESPERPIXEL, 1);
        SetTagLong(ui, isis::TAG_BITSPERSAMPLE, 1);
        SetTagLong(ui, isis::TAG_TEXT_ENHANCE, 1);
        // The kind travels in the item value: an entry built with kind 3 writes 3 to TAG_USER49.
        SetTagLong(ui, TAG_USER49, ItemHigh(value));
        break;
    case 0:
        SetTagLong(ui, isis::TAG_SAMPLESPERPIXEL, ItemSamples(value));
        SetTagLong(ui, isis::TAG_BITSPERSAMPLE, ItemBits(value));
        break;
    default:
        // An unknown tag has already had the three special modes cleared, but the format isn't
        // written.
        LogError("progming miss! %d %s", 325, "Mode");
        break;
    }
}

void CMode::OnSelChange() {
    std::string text;
    DWORD value = 0;
    if (!SelectedItem(*this, &text, &value)) return;
    LogInfo("[UI]Mode %s", text.c_str());
    Apply(value);
    ShowCurrent();
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

}  // namespace orv::ui
