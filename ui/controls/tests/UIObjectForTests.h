// The UI object the test dialogs hand to their controls: bound to the
// scripted driver, with a show request stored as ShowUI would store it.
#pragma once

#include <windows.h>

#include "ScriptedDriver.h"

namespace orv::ui {
class COrvUICtrl;
}

namespace orvtest {

class UIObjectForTests {
public:
    explicit UIObjectForTests(ScriptedDriver& driver);
    ~UIObjectForTests();
    UIObjectForTests(const UIObjectForTests&) = delete;
    UIObjectForTests& operator=(const UIObjectForTests&) = delete;

    // The options and modal fields of the stored show request.
    void SetRequest(UINT32 options, UINT32 modal);
    orv::ui::COrvUICtrl* get() const { return m_ui; }

private:
    orv::ui::COrvUICtrl* m_ui = nullptr;
};

}  // namespace orvtest
