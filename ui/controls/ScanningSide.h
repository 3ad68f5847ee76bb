// The main dialog's scanning side list (5008): simplex, duplex, skip blank
// page and folio, written differently for the automatic document place.
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CScanningSide : public mfc::CComboBox {
public:
    void Fill();
    void ShowCurrent();

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()
};

}  // namespace orv::ui
