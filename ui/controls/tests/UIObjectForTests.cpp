/*
 * Creates a UI object bound to the caller's driver, stores show requests in it on demand and calls
 * Release on it when destroyed.
 */
#include "UIObjectForTests.h"

#include "UICtrl.h"

namespace orvtest {

UIObjectForTests::UIObjectForTests(ScriptedDriver& driver) : m_ui(new orv::ui::COrvUICtrl) {
    m_ui->Init(&driver);
}

UIObjectForTests::~UIObjectForTests() { m_ui->Release(); }

void UIObjectForTests::SetRequest(UINT32 options, UINT32 modal) {
    orv::ORVUISHOWPARAM block{};
    block.size = sizeof block;
    block.options = options;
    block.modal = modal;
    m_ui->StoreShowParam(block);
}

}  // namespace orvtest
