// The main dialog's resolution list (5009) and the scan area it carries
// across a change of resolution.
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

// Holds the scan area in 1/1200 inch with the margin off while the resolution
// changes; its end writes the area back in pixels of the new resolution and
// the margin as it was, also when the change throws.
class CAreaRescaler {
public:
    CAreaRescaler(COrvUICtrl* ui, LONG oldDpi, LONG newDpi);
    ~CAreaRescaler();
    CAreaRescaler(const CAreaRescaler&) = delete;
    CAreaRescaler& operator=(const CAreaRescaler&) = delete;

private:
    COrvUICtrl* m_ui;
    LONG m_newDpi;
    LONG m_margin;
    LONG m_area[4];  // left, top, width, length in 1/1200 inch
};

class CResolution : public mfc::CComboBox {
public:
    void Fill();
    void ShowCurrent();

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()
};

}  // namespace orv::ui
