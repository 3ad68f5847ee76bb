// The area information as a driver interface of its own: what it answers
// itself and what it hands to the UI object's driver unchanged (slots 5 to
// 9 included), with and without a driver.
#include <gtest/gtest.h>

#include <windows.h>

#include "AreaInfo.h"
#include "ScriptedDriver.h"
#include "UICtrl.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace {

using namespace orv::isis;
using orv::ui::CAreaInfo;
using orv::ui::COrvUICtrl;
using orvtest::ScriptedDriver;

TEST(AreaInfo, AnswersTheAreaAndPassesTheRestOn) {
    ScriptedDriver driver;
    // These values have to be scripted before Attach: the width read further down answers 600
    // while the record, cleared after Attach, shows no read of tag 256, so info already holds it
    // by then.
    driver.SetRational(TAG_XRESOLUTION, {300, 1});
    driver.SetRational(TAG_YRESOLUTION, {300, 1});
    driver.SetRange(TAG_IMAGEWIDTH, 1, 2550);
    driver.SetRange(TAG_IMAGELENGTH, 1, 4200);
    driver.SetLong(TAG_IMAGEWIDTH, 600);
    driver.SetLong(TAG_IMAGELENGTH, 900);
    driver.SetLong(TAG_RESUNIT, 2);
    auto* ui = new COrvUICtrl();
    ASSERT_EQ(0, ui->Init(&driver));
    CAreaInfo info;
    info.Attach(ui);
    // Drops whatever Init and Attach sent, so the exact list compared at the end holds just the
    // calls info passed on.
    driver.ClearRecord();

    void* out = nullptr;
    EXPECT_EQ(S_OK, info.QueryInterface(IID_IUnknown, &out));
    EXPECT_EQ(static_cast<IUnknown*>(&info), out);
    // out still holds &info from the call before, so the null check that follows proves a refused
    // interface clears it.
    EXPECT_EQ(E_NOINTERFACE, info.QueryInterface(orv::IID_IOrvSDKDriverC2, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, info.QueryInterface(IID_IUnknown, nullptr));
    // The count stays at 1 both ways: info lives on the stack, and a Release must not delete it.
    EXPECT_EQ(1u, info.AddRef());
    EXPECT_EQ(1u, info.Release());
    EXPECT_EQ(0, info.PutBuffer(256, 0, nullptr));

    LONG value = 0;
    EXPECT_EQ(0, info.DrvSend(PIX_TAG_GET_LONG, TAG_IMAGEWIDTH, reinterpret_cast<LONG>(&value)));
    EXPECT_EQ(600, value);
    EXPECT_EQ(0, info.DrvSend(PIX_TAG_SET_LONG, TAG_IMAGEWIDTH, 900));
    EXPECT_EQ(0, info.DrvSend(PIX_TAG_GET_LONG, TAG_RESUNIT, reinterpret_cast<LONG>(&value)));
    EXPECT_EQ(2, value);
    // The failing write is still recorded as SET_LONG 296=1, but the stored unit stays 2, which
    // the last check reads back.
    driver.Fail(PIX_TAG_SET_LONG, TAG_RESUNIT, -4400);
    EXPECT_EQ(0, info.DrvSend(PIX_TAG_SET_LONG, TAG_RESUNIT, 1)) << "the driver's result is not returned";
    // Unlike the failed SET_LONG above, this message's error does come back to the caller.
    driver.Fail(PIX_CHOICE_GET_COUNT, TAG_PAGESIZE, -4400);
    EXPECT_EQ(-4400, info.DrvSend(PIX_CHOICE_GET_COUNT, TAG_PAGESIZE, reinterpret_cast<LONG>(&value)));
    EXPECT_EQ(0, info.DrvSendFeeder(0x123, 1, 2));
    EXPECT_EQ(0, info.DrvSendFlatbed(0x124, 3, 4));
    EXPECT_FALSE(info.IsCancelRequested());
    EXPECT_EQ((std::vector<std::string>{"GET_LONG 296", "SET_LONG 296=1", "CHOICE_COUNT 1294", "FEEDER 0x123 1 2",
                                        "FLATBED 0x124 3 4"}),
              driver.Record())
        << "the area's own tags never reach the driver";
    EXPECT_EQ(2, driver.Long(TAG_RESUNIT)) << "the failed write changed nothing";
    ui->Release();
}

TEST(AreaInfo, WithoutADriver) {
    CAreaInfo info;
    info.Attach(nullptr);
    // Starts at 7, which no check expects, so the 1 at the end must have been written by a call.
    LONG value = 7;
    EXPECT_EQ(-4433, info.DrvSend(PIX_TAG_GET_LONG, TAG_RESUNIT, reinterpret_cast<LONG>(&value)));
    EXPECT_EQ(-4433, info.DrvSendFeeder(0x123, 0, 0));
    EXPECT_EQ(-4433, info.DrvSendFlatbed(0x123, 0, 0));
    // A yes-or-no answer has no room for -4433, so a missing driver reads as no batch.
    EXPECT_FALSE(info.IsBatchActive());
    // No resolution could be read: 1 dot per inch, and the area answers itself.
    EXPECT_EQ(0, info.DrvSend(PIX_TAG_GET_LONG, TAG_XRESOLUTION, reinterpret_cast<LONG>(&value)));
    EXPECT_EQ(1, value);
}

}  // namespace
