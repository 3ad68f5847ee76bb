// The page size list (5007) of the main and area dialogs: "Match original
// size" (detection on) and the driver's page size names.
#pragma once

#include "ControlSupport.h"

namespace orv::ui {

class CPageSize : public mfc::CComboBox {
public:
    void Fill();
    void ShowCurrent();
    // Puts back a size kept for a document place, through the owner's own tag
    // interface; refreshes nothing. Only with separation saving on.
    void ApplySaved(bool detect, const char* name);

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    // The main or area dialog that holds the list, found by its class name.
    ISettingOwner* Owner();
};

}  // namespace orv::ui
