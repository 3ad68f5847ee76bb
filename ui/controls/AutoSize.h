// The More dialog's page size detection box (5027, TAG_DETECTPAGESIZE).
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CAutoSize : public mfc::CButton {
public:
    void ShowCurrent();

protected:
    void OnClicked();
    DECLARE_MESSAGE_MAP()
};

}  // namespace orv::ui
