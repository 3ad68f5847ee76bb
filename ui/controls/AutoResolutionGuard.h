// Keeps automatic resolution (tag 1964) off for one change of the scan
// format, and puts it back on afterwards, also when an exception passes.
#pragma once

#include <windows.h>

namespace orv::ui {

class COrvUICtrl;

class CAutoResolutionGuard {
public:
    explicit CAutoResolutionGuard(COrvUICtrl* ui);
    ~CAutoResolutionGuard();
    CAutoResolutionGuard(const CAutoResolutionGuard&) = delete;
    CAutoResolutionGuard& operator=(const CAutoResolutionGuard&) = delete;

private:
    COrvUICtrl* m_ui;
    bool m_wasOn;
};

}  // namespace orv::ui
