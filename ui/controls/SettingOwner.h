// The dialog side of the setting controls: the main, More and area dialogs
// implement it, and a control reaches the dialog that holds it through it.
#pragma once

#include <windows.h>

namespace mfc {
class CWnd;
}

namespace orv::ui {

class COrvUICtrl;

class ISettingOwner {
public:
    // The UI object whose driver the controls read and write.
    virtual COrvUICtrl* GetUIObject() = 0;
    // Brings the other controls up to date after `cause` changed a setting:
    // the main and More dialogs' refresh, the area dialog's area update.
    virtual void Refresh(mfc::CWnd* cause) = 0;
    // Main dialog: puts back what was kept for the document place just chosen.
    virtual void RestorePlaceSettings() {}
    // A tag call on the owner's own tag interface (what CPageSize::ApplySaved
    // writes through): the driver for the main dialog, the area information
    // for the area dialog.
    virtual int SendTag(WORD msg, LONG p1, LONG p2) = 0;

protected:
    ~ISettingOwner() = default;
};

// The owner of a control: its parent dialog, when that dialog implements the
// interface; null otherwise.
ISettingOwner* OwnerOf(mfc::CWnd& control);

}  // namespace orv::ui
