// The main dialog's scan mode list (5006): detection, black and white, error
// diffusion, the text enhancements, gray and colour.
#pragma once

#include <cstdint>
#include <memory>

#include "ControlSupport.h"

namespace orv::ui {

// Which text enhancement kinds TAG_USER49 offers: the first of 0 or 1, and
// the first of 3 or 4, in the order of its choice list.
struct CModeTextEnhanceChoices {
    int32_t hasFirst = 0;
    uint8_t first = 0;
    int32_t hasSecond = 0;
    uint8_t second = 0;

    static std::unique_ptr<CModeTextEnhanceChoices> Read(COrvUICtrl* ui);
};

class CMode : public mfc::CComboBox {
public:
    void Fill();
    void ShowCurrent();
    // Writes the scan format an item value stands for (also a value kept per
    // document place); nothing without a driver.
    void Apply(DWORD value);
    // TAG_DITHER names error diffusion, untranslated or translated.
    bool IsErrorDiffusion();


protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    // Page type detection as the driver reports it for colour.
    LONG ReadDetection(COrvUICtrl* ui, LONG samples, LONG bits);
    DWORD WantedValue(COrvUICtrl* ui);
    void ApplyDetection(COrvUICtrl* ui);

    std::unique_ptr<CModeTextEnhanceChoices> m_choices;
};

}  // namespace orv::ui
