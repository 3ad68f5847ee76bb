// The main dialog's brightness (5010) and contrast (5011) sliders. With text
// enhancement on they move the enhancement's own brightness or contrast tag,
// when its kind has one.
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

// The tag a slider moves, its tick frequency and whether the slider is usable.
struct SliderTag {
    WORD tag;
    int frequency;
    bool usable;
};

class CBrightness : public mfc::CSliderCtrl {
public:
    SliderTag ChooseTag();
    void Fill();

protected:
    void OnHScroll(UINT code, UINT position);
    DECLARE_MESSAGE_MAP()

private:
    SliderTag m_choice{};
};

class CContrast : public mfc::CSliderCtrl {
public:
    SliderTag ChooseTag();
    void Fill();

protected:
    void OnHScroll(UINT code, UINT position);
    DECLARE_MESSAGE_MAP()

private:
    SliderTag m_choice{};
};

}  // namespace orv::ui
