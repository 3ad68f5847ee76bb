// The ambient light cancelling box (tag 1958): CCoverOpen on the main dialog
// (5026), CCoverOpen2 on the More dialog (5026).
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CCoverOpen : public mfc::CButton {
public:
    virtual ~CCoverOpen() = default;

    // The UI object of the dialog that owns the box.
    virtual COrvUICtrl* GetUIObject();
    // Tells the owning dialog that the setting changed; `origin` starts the refresh.
    virtual void NotifyParent(mfc::CWnd* origin);

    void ShowCurrent();
    // The document place offers a flatbed (more than two choices).
    bool IsOffered();
    // The document place is not the main scanner (also when it cannot be read).
    bool IsApplicable();
    // The owning dialog's two steps for the box, its explanatory text and the
    // Settings button: enabled when offered, else hidden; then shown when
    // applicable, else disabled.
    void ApplyAvailability(HWND item);

protected:
    void OnClicked();
    DECLARE_MESSAGE_MAP()
};

class CCoverOpen2 : public CCoverOpen {
public:
    void NotifyParent(mfc::CWnd* origin) override;
};

}  // namespace orv::ui
