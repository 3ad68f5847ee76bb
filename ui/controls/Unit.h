// The area dialog's unit list (5043): pixels, inches or centimetres for the
// area fields (TAG_RESUNIT).
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CUnit : public mfc::CComboBox {
public:
    void Fill();
    void ShowCurrent();

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()
};

}  // namespace orv::ui
