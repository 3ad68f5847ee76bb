#include "ToneSliders.h"

#include <cstdio>

#include "InfoLog.h"
#include "ControlTags.h"

namespace orv::ui {

namespace {

constexpr int kBrightnessLabel = 5032;
constexpr int kContrastLabel = 5031;

// Text enhancement's kind (TAG_USER49) when it is on; -1 when it is off or unreadable.
LONG TextEnhanceKind(COrvUICtrl* ui) {
    const LongRead enhance = ReadLong(ui, isis::TAG_TEXT_ENHANCE);
    if (!enhance.ok() || enhance.value == 0) return -1;
    const LongRead kind = ReadLong(ui, TAG_USER49);
    return kind.ok() ? kind.value : 0;
}

// Plain brightness and contrast are usable without a gamma table.
bool GammaAllowsTone(COrvUICtrl* ui) {
    const LongRead gamma = ReadLong(ui, isis::TAG_GAMMA);
    return !gamma.ok() || gamma.value == 0;
}

void ShowLabel(mfc::CSliderCtrl& slider, int label, bool usable) {
    char text[16] = "";
    if (usable) std::snprintf(text, sizeof text, "%d", slider.GetPos());
    if (HWND dialog = ::GetParent(slider.m_hWnd)) ::SetDlgItemTextA(dialog, label, text);
}

// Range from the choice list's minimum (-1) and maximum (-2), the thumb at
// the tag's value; a slider without a usable range rests at its minimum, disabled.
void FillSlider(mfc::CSliderCtrl& slider, const SliderTag& choice, int label) {
    if (!HasWindow(slider)) return;
    COrvUICtrl* ui = UIObjectOf(slider);
    if (choice.usable) {
        slider.EnableWindow(TRUE);
        LONG minimum = GetChoiceLong(ui, choice.tag, -1);
        const LONG maximum = GetChoiceLong(ui, choice.tag, -2);
        if (minimum <= 0) minimum = 1;
        if (minimum < maximum) {
            slider.SetRange(minimum, maximum, TRUE);
            slider.SetTicFreq(choice.frequency);
            slider.SetPos(GetTagLong(ui, choice.tag));
            ShowLabel(slider, label, true);
            return;
        }
    }
    slider.SetPos(slider.GetRangeMin());
    ShowLabel(slider, label, choice.usable);
    slider.EnableWindow(FALSE);
}

void MoveTag(mfc::CSliderCtrl& slider, const SliderTag& choice, int label, const char* setting) {
    const int position = slider.GetPos();
    LogInfo("[UI]%s:%d", setting, position);
    SetTagLong(UIObjectOf(slider), choice.tag, position);
    ShowLabel(slider, label, choice.usable);
    if (ISettingOwner* owner = OwnerOf(slider)) owner->Refresh(&slider);
}

}  // namespace

// The slider's own scroll notifications, reflected from its dialog, to OnHScroll.
#define ON_HSCROLL_REFLECT_TO_ONHSCROLL()                                  \
    {WM_HSCROLL + ::mfc::WM_REFLECT_BASE, 0, 0, 0, ::mfc::AfxSig_vww,      \
     AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, UINT), OnHScroll)},

BEGIN_MESSAGE_MAP(CBrightness, mfc::CSliderCtrl)
    ON_HSCROLL_REFLECT_TO_ONHSCROLL()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CContrast, mfc::CSliderCtrl)
    ON_HSCROLL_REFLECT_TO_ONHSCROLL()
END_MESSAGE_MAP()

SliderTag CBrightness::ChooseTag() {
    COrvUICtrl* ui = UIObjectOf(*this);
    const LONG kind = TextEnhanceKind(ui);
    if (kind < 0) return {isis::TAG_BRIGHTNESS, 16, GammaAllowsTone(ui)};
    if (kind == 1 || kind == 3 || kind == 4) return {TAG_USER51, 16, true};
    return {isis::TAG_BRIGHTNESS, 16, false};
}

SliderTag CContrast::ChooseTag() {
    COrvUICtrl* ui = UIObjectOf(*this);
    const LONG kind = TextEnhanceKind(ui);
    if (kind < 0) return {isis::TAG_CONTRAST, 1, GammaAllowsTone(ui)};
    if (kind == 3 || kind == 4) return {TAG_USER103, 16, true};
    return {isis::TAG_CONTRAST, 1, false};
}

void CBrightness::Fill() {
    if (!HasWindow(*this)) return;
    m_choice = ChooseTag();
    FillSlider(*this, m_choice, kBrightnessLabel);
}

void CContrast::Fill() {
    if (!HasWindow(*this)) return;
    m_choice = ChooseTag();
    FillSlider(*this, m_choice, kContrastLabel);
}

// Every scroll notification writes, so a drag writes the tag at every step.
void CBrightness::OnHScroll(UINT, UINT) { MoveTag(*this, m_choice, kBrightnessLabel, "Brightness"); }
void CContrast::OnHScroll(UINT, UINT) { MoveTag(*this, m_choice, kContrastLabel, "Contrast"); }

}  // namespace orv::ui
