// The main dialog's deskew box (5012, TAG_FILTER_DESKEW).
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CDeskew : public mfc::CButton {
public:
    void ShowCurrent();
    // Always on the flatbed; elsewhere only when the driver offers a choice.
    bool IsEnabled();

protected:
    void OnClicked();
    DECLARE_MESSAGE_MAP()
};

}  // namespace orv::ui
