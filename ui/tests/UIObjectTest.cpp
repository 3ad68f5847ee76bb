// UI.dll's UI object as the ISIS core meets it: created through the export,
// given a driver, asked for dialogs, released.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "DialogDriver.h"
#include "UiTestSupport.h"
#include "orv/IsisErrors.h"

namespace {

using namespace uitest;
using orv::ORVUISHOWPARAM;
using orvtest::DialogDriver;
using orvtest::ScriptedDriver;

constexpr int kNullArgument = -4501;
constexpr int kNullBlock = -4408;

TEST(UIObject, NullArgumentsAndInterfaces) {
    ASSERT_NE(nullptr, UiLibrary());
    auto create =
        reinterpret_cast<orv::CreateUICtrlFn>(reinterpret_cast<void*>(GetProcAddress(UiLibrary(), "CreateUICtrl")));
    ASSERT_NE(nullptr, create) << "CreateUICtrl is exported by name";
    ClearLog();
    EXPECT_EQ(E_INVALIDARG, create(nullptr));
    EXPECT_NE(std::string::npos, LogLines().find("ppVal is NULL"));

    orv::IOrvUICtrl* ui = CreateUi();
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(E_POINTER, ui->QueryInterface(orv::IID_IOrvUICtrlEx, nullptr));
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, ui->QueryInterface(orv::IID_IOrvHopper, &other));
    EXPECT_EQ(nullptr, other);
    // IUnknown, IOrvUICtrl and IOrvUICtrlEx are the primary interface; the
    // information interface is the second one and forwards the counts.
    for (const IID* iid : {&IID_IUnknown, &orv::IID_IOrvUICtrl, &orv::IID_IOrvUICtrlEx}) {
        void* p = nullptr;
        ASSERT_EQ(S_OK, ui->QueryInterface(*iid, &p));
        EXPECT_EQ(static_cast<void*>(ui), p);
        static_cast<IUnknown*>(p)->Release();
    }
    orv::IOrvUICtrlInformation* information = InformationOf(ui);
    ASSERT_NE(nullptr, information);
    EXPECT_NE(static_cast<void*>(ui), static_cast<void*>(information));
    EXPECT_EQ(3u, information->AddRef()) << "one count for the object";
    EXPECT_EQ(2u, ui->Release());

    EXPECT_EQ(kNullArgument, ui->Init(nullptr));
    EXPECT_EQ(kNullArgument, ui->ShowUI(nullptr));
    EXPECT_EQ(kNullBlock, information->GetInformation(nullptr));
    EXPECT_FALSE(information->IsSetupOnly()) << "no block stored yet";
    ORVUISHOWPARAM out{};
    out.size = sizeof out;
    out.modal = 77;
    EXPECT_EQ(0, information->GetInformation(&out));
    EXPECT_EQ(77u, out.modal) << "the stored block's size is 0 until the first ShowUI";
    information->Release();
    EXPECT_EQ(0u, ui->Release());
}

// A driver without IOrvCommonInformation: -4433, and the driver stays bound
// (its reference held until the object goes).
TEST(UIObject, DriverWithoutCommonInformationStaysBound) {
    ScriptedDriver driver;
    driver.WithoutInformation();
    orv::IOrvUICtrl* ui = CreateUi();
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(orv::isis::kBadArgument, ui->Init(&driver));
    EXPECT_EQ(2, driver.refs());
    ScriptedDriver second;
    EXPECT_EQ(0, ui->Init(&second)) << "a second Init replaces the first";
    EXPECT_EQ(1, driver.refs());
    EXPECT_EQ(3, second.refs()) << "the driver and its information interface";
    ui->UnInit();
    ui->Release();
    EXPECT_EQ(1, second.refs());
}

// Kinds the library has no dialog for: nothing is shown. (Kind 1 runs the
// More dialog, ui_dialog_tests; the area dialog's answers, 0 or -4526 after
// Cancel, are AreaDialogTest's.)
TEST(UIObject, RequestsWithoutAWindow) {
    ScriptedDriver driver;
    ScriptFlatbed(driver);
    orv::IOrvUICtrl* ui = CreateUi();
    ASSERT_EQ(0, ui->Init(&driver));
    Recorded recorded;
    struct Case {
        UINT32 kind;
        int answer;
    } cases[] = {{2, 0}, {7, 0}};
    for (const Case& c : cases) {
        ORVUISHOWPARAM block = Block(&recorded, 1, 1, c.kind);
        EXPECT_EQ(c.answer, ui->ShowUI(&block)) << c.kind;
    }
    EXPECT_EQ(0, recorded.okCalls + recorded.cancelCalls);
    EXPECT_TRUE(driver.Writes().empty());
    ui->Release();
}

// The stored block: the first min(size, 48) bytes of each ShowUI; the rest
// keeps what it held. GetInformation copies at most the smaller of both
// sizes and never more than the 48 bytes the block has, whatever its size
// field says (the block is copied over a caller's 48 bytes).
TEST(UIObject, StoredBlockAndGetInformation) {
    ScriptedDriver driver;
    ScriptFlatbed(driver);
    orv::IOrvUICtrl* ui = CreateUi();
    ASSERT_EQ(0, ui->Init(&driver));
    orv::IOrvUICtrlInformation* information = InformationOf(ui);

    Recorded recorded;
    // Modeless requests store their block (and show the dialog meanwhile); a
    // modal request of a kind without a dialog stores nothing.
    ORVUISHOWPARAM first = Block(&recorded, 0, 1);
    first.options = 0x11;
    first.ui_flags = 0x22;
    ASSERT_EQ(0, ui->ShowUI(&first));
    EXPECT_TRUE(information->IsSetupOnly());
    ORVUISHOWPARAM other = Block(&recorded, 1, 0, 2);
    ASSERT_EQ(0, ui->ShowUI(&other));
    EXPECT_TRUE(information->IsSetupOnly());

    ORVUISHOWPARAM second = Block(&recorded, 0, 0, 2);
    second.size = 20;  // size, window, modal, setup_only, options
    second.options = 0x33;
    second.ui_flags = 0x44;  // beyond the 20 bytes: not stored
    ASSERT_EQ(0, ui->ShowUI(&second));
    EXPECT_FALSE(information->IsSetupOnly());

    struct Case {
        UINT32 outSize;
        UINT32 copied;
    } cases[] = {{48, 20}, {12, 12}, {1000, 20}};
    for (const Case& c : cases) {
        struct {
            ORVUISHOWPARAM block;
            unsigned char guard[16];
        } out;
        std::memset(&out, 0xAB, sizeof out);
        out.block.size = c.outSize;
        EXPECT_EQ(0, information->GetInformation(&out.block));
        const auto* bytes = reinterpret_cast<const unsigned char*>(&out);
        UINT32 changed = 0;
        for (UINT32 i = 0; i < sizeof out; ++i) changed = bytes[i] != 0xAB ? i + 1 : changed;
        EXPECT_LE(changed, c.copied) << c.outSize;
        EXPECT_EQ(20u, out.block.size) << c.outSize << ": the stored size comes over";
        if (c.copied >= 20) {
            EXPECT_EQ(0x33u, out.block.options);
            EXPECT_EQ(0xABABABABu, out.block.ui_flags) << "not copied";
        }
        EXPECT_EQ(0u, out.block.modal);
    }

    // A stored size of 1000 over the 48 bytes: at most 48 come out.
    ORVUISHOWPARAM big = Block(&recorded, 0, 1, 2);
    big.size = 1000;
    ASSERT_EQ(0, ui->ShowUI(&big));
    struct {
        ORVUISHOWPARAM block;
        unsigned char guard[64];
    } out;
    std::memset(&out, 0xCD, sizeof out);
    out.block.size = 1000;
    EXPECT_EQ(0, information->GetInformation(&out.block));
    for (unsigned char b : out.guard) ASSERT_EQ(0xCD, b) << "nothing past the block";
    EXPECT_EQ(1000u, out.block.size);
    EXPECT_EQ(2u, out.block.dialog_kind);
    information->Release();
    ui->Release();
}

// One log handle for the module however many objects there are; it is
// released when the last one goes.
TEST(UIObject, OneLogHandleOverSeveralObjects) {
    LONG createdBefore = 0, releasedBefore = 0;
    LogHandles(&createdBefore, &releasedBefore);
    ASSERT_GE(createdBefore, 0) << "the recording orvinfolog.dll";
    orv::IOrvUICtrl* objects[3] = {CreateUi(), CreateUi(), CreateUi()};
    LONG created = 0, released = 0;
    LogHandles(&created, &released);
    EXPECT_LE(created - createdBefore, 1);
    EXPECT_EQ(released, releasedBefore);
    for (orv::IOrvUICtrl* ui : objects) ui->Release();
    LogHandles(&created, &released);
    EXPECT_EQ(created - createdBefore, released - releasedBefore) << "every handle made is released";
}

// The modeless main dialog: its window goes into the caller's block; a second
// request replaces (destroys) the first; Release destroys the last.
TEST(UIObject, ModelessDialogLivesWithTheObject) {
    ScriptedDriver driver;
    ScriptFlatbed(driver);
    orv::IOrvUICtrl* ui = CreateUi();
    ASSERT_EQ(0, ui->Init(&driver));
    Recorded recorded;
    ORVUISHOWPARAM block = Block(&recorded, 0, 0, 1);  // the kind does not matter modeless
    ASSERT_EQ(0, ui->ShowUI(&block));
    HWND first = reinterpret_cast<HWND>(static_cast<UINT_PTR>(block.dialog_window));
    ASSERT_TRUE(IsWindow(first));
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(kScannerName, DialogDriver::Text(first));
    EXPECT_TRUE(HasItem(first, 5005)) << "the main dialog";

    ORVUISHOWPARAM again = Block(&recorded, 0, 0, 0);
    ASSERT_EQ(0, ui->ShowUI(&again));
    HWND second = reinterpret_cast<HWND>(static_cast<UINT_PTR>(again.dialog_window));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    EXPECT_EQ(0u, ui->Release());
    EXPECT_FALSE(IsWindow(second));
}

// The template UIModuleName chooses, read from PFS.ini beside UI.dll without
// regard to case.
TEST(UIObject, TemplateChoice) {
    struct Case {
        const char* moduleName;  // nullptr: no PFS.ini
        int marker;              // an item only that template has
        int absent;              // an item that template lacks
        const char* shot;
    } cases[] = {
        {"PFSUI.dll", 5035, 5004, "ui_template_5005"},
        {"pfsui.DLL", 5035, 5004, nullptr},
        {"magpieUI.dll", 5026, 5036, "ui_template_5007"},
        {"UI.dll", 5004, 5026, "ui_template_5000"},
        {nullptr, 5004, 5026, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moduleName ? c.moduleName : "(no PFS.ini)");
        std::vector<std::pair<std::string, std::string>> keys;
        if (c.moduleName) keys.push_back({"UIModuleName", c.moduleName});
        UiIni ini(keys);
        if (!c.moduleName) DeleteFileA(UiIni::Path().c_str());
        ScriptedDriver driver;
        ScriptFlatbed(driver);
        orv::IOrvUICtrl* ui = CreateUi();
        ASSERT_EQ(0, ui->Init(&driver));
        Recorded recorded;
        ORVUISHOWPARAM block = Block(&recorded, 0, 1);
        ASSERT_EQ(0, ui->ShowUI(&block));
        HWND dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(block.dialog_window));
        EXPECT_TRUE(HasItem(dialog, c.marker));
        EXPECT_FALSE(HasItem(dialog, c.absent));
        if (c.shot) {
            Pump(300);
            DialogDriver d;
            d.Screenshot(dialog, c.shot);
        }
        ui->Release();
    }
}

}  // namespace
