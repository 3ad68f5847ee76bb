// The main dialog's source list (5005): the document place, tag 2177.
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CMainScannerFlatbed : public mfc::CComboBox {
public:
    void Fill();
    void ShowCurrent();

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()
};

}  // namespace orv::ui
