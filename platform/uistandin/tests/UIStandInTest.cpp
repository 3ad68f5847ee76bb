// The interim UI.dll as the ISIS core uses it.
#include <gtest/gtest.h>

#include <windows.h>

#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"

namespace {

// Loads the DLL at run time and drives one object from its exported factory through both
// interfaces until the last reference goes.
TEST(UIStandIn, EveryDialogEndsCancelled) {
    HMODULE module = LoadLibraryA("UI.dll");
    ASSERT_NE(nullptr, module);
    auto create = reinterpret_cast<orv::CreateUICtrlFn>(reinterpret_cast<void*>(GetProcAddress(module, "CreateUICtrl")));
    ASSERT_NE(nullptr, create);
    EXPECT_EQ(E_INVALIDARG, create(nullptr));
    orv::IOrvUICtrl* ui = nullptr;
    ASSERT_EQ(S_OK, create(&ui));
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(0, ui->Init(nullptr));
    orv::ORVUISHOWPARAM block = {};
    block.size = sizeof block;
    block.modal = 1;
    EXPECT_EQ(orv::isis::kCancelled, ui->ShowUI(&block));
    orv::IOrvUICtrlEx* area = nullptr;
    ASSERT_EQ(S_OK, ui->QueryInterface(orv::IID_IOrvUICtrlEx, reinterpret_cast<void**>(&area)));
    EXPECT_EQ(orv::isis::kCancelled, area->ShowAreaUI(nullptr, 0));
    area->Release();
    // Starts non-null so the check below proves that a refused query clears the pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, ui->QueryInterface(orv::IID_IOrvHopper, &other));
    EXPECT_EQ(nullptr, other);
    ui->UnInit();
    // The count runs 1 from create, 2 after QueryInterface, 1 after area's Release, 0 here.
    EXPECT_EQ(0u, ui->Release());
    // Comes after the last Release, because the object's code lives in the module.
    FreeLibrary(module);
}

}  // namespace
