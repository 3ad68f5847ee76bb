// The main dialog's scanning option list (5034): standard, scan ahead or one
// page at a time; hidden for a modal request.
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CScanningOption : public mfc::CComboBox {
public:
    void Fill();
    void ShowCurrent();

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()
};

}  // namespace orv::ui
