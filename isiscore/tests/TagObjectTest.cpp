// The frame's operations on tag objects of the core's library, with an owner
// whose feeder and driver adapter answer from scripted tag tables: the
// rational mirror and the copy of feeder values after a feeder dialog.
#include <gtest/gtest.h>

#include "SDKDriverC.h"
#include "ScriptedTagTable.h"
#include "TagCtrl.h"
#include "Tags.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orvtest;
using namespace orv::isis;

namespace {

// A feeder whose messages are answered by a scripted table. Init succeeds without doing anything,
// and no other interface is offered.
class CTableFeeder final : public orv::IOrvHopper {
public:
    explicit CTableFeeder(CScriptedTagTable* table) : m_table(table) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The fixture owns the object as a plain member, so references are not counted and Release
    // must not delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE Init(IUnknown*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override { return m_table->Send(msg, p1, p2); }
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO*) override {}

private:
    // Not owned; the table has to outlive this object.
    CScriptedTagTable* m_table;
};

// The owner that a tag object asks for its two sides: GetDriver leads to the kit table through the
// adapter, GetFeeder to the feeder table. There is no flatbed and no other tag object to find, so
// a tag under test works alone.
class CTableOwner final : public orv::core::IISIS {
public:
    CTableOwner(orv::core::CSDKDriverC* adapter, orv::IOrvHopper* feeder) : m_adapter(adapter), m_feeder(feeder) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    orv::core::CSDKDriverC* STDMETHODCALLTYPE GetDriver() override { return m_adapter; }
    orv::IOrvHopper* STDMETHODCALLTYPE GetFeeder() override { return m_feeder; }
    orv::IOrvGlassbed* STDMETHODCALLTYPE GetFlatbed() override { return nullptr; }
    std::string STDMETHODCALLTYPE TranslateText(const char* text) override { return text ? text : ""; }
    orv::core::CTagCtrl* STDMETHODCALLTYPE GetTag(WORD) override { return nullptr; }
    BOOL STDMETHODCALLTYPE IsFlatbedConnected() override { return TRUE; }
    int STDMETHODCALLTYPE Reconnect() override { return 0; }
    void STDMETHODCALLTYPE DeviceArrival() override {}
    void STDMETHODCALLTYPE DeviceRemove() override {}
    int STDMETHODCALLTYPE SetDocumentPlace(int) override { return 0; }

private:
    // May be null, which is how a test takes the kit side away. Neither pointer is owned.
    orv::core::CSDKDriverC* m_adapter;
    orv::IOrvHopper* m_feeder;
};

// The tag objects are built directly on tables here, without loading magpie.dll or starting a
// driver.
class TagObjects : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver double has to know the kit table before a tag object sends through the
        // adapter.
        driver.kitTable = &kit;
        adapter = new orv::core::CSDKDriverC(&driver, nullptr);
    }
    void TearDown() override { adapter->Release(); }

    CScriptedTagTable feeder{"feeder"};
    CScriptedTagTable kit{"kit"};
    CPxnDriverDouble driver;
    orv::core::CSDKDriverC* adapter = nullptr;
    CTableFeeder feederObject{&feeder};
    // Has no adapter, because that is created later in SetUp. Tests that need the kit build their
    // own owner from adapter.
    CTableOwner owner{nullptr, &feederObject};
};

TEST_F(TagObjects, RationalMirrorComparesTheFractionsExactly) {
    CTableOwner withKit(adapter, &feederObject);
    orv::core::CTagRationalCtrl tag(7001, &withKit);
    // Fractions are equal when fn * kd equals kn * fd. 600/2 and 300/1 both give 600, so nothing
    // is written. 25400000 * 100 is 2540000000 but 127 * 20000001 is 2540000127, a difference that
    // rounding could hide. 65536 * 65536 is 2 to the power 32, which 32 bits cut to 0, the same as
    // 0 * 1; 64-bit products keep them apart.
    struct Case {
        LONG fn, fd, kn, kd;
        bool written;
    } cases[] = {
        {600, 2, 300, 1, false},
        {25400000, 20000001, 127, 100, true},
        {25400000, 20000000, 127, 100, false},
        {65536, 1, 0, 65536, true},  // equal products in 32 bits only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fn) + "/" + std::to_string(c.fd));
        feeder.SetRational(7001, c.fn, c.fd);
        kit.SetRational(7001, c.kn, c.kd);
        // Leaves the list with just what GetRational sends in this case.
        kit.ClearSent();
        Rational value{0, 0};
        // Starts at 1, so the 0 expected below must have been written by GetRational: the message
        // is not to be passed on.
        BYTE passOn = 1;
        EXPECT_EQ(0, tag.GetRational(PIX_TAG_GET_RATIONAL, 7001, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&value)),
                                     nullptr, &passOn));
        EXPECT_EQ(0, passOn);
        EXPECT_EQ(c.fn, value.numerator);
        // The caller gets the feeder's fraction either way; the kit is written only when its own
        // value differs.
        EXPECT_EQ(c.written ? 1u : 0u, kit.SentStartingWith("0x322 7001").size());
    }
}

TEST_F(TagObjects, FeederValuesReachTheKitOnlyThroughForwardingObjects) {
    CTableOwner withKit(adapter, &feederObject);
    // The two sides hold different values for 7002 and 1837, so a missing copy cannot be mistaken
    // for equal values.
    feeder.SetLong(7002, 7);
    kit.SetLong(7002, 2);
    feeder.SetLong(TAG_USER38, 9);
    kit.SetLong(TAG_USER38, 1);
    feeder.SetLong(TAG_SCANTYPE, 4);
    orv::core::CTagCtrl forwarded(7002, &withKit);
    orv::core::CTagCtrl user38(TAG_USER38, &withKit);
    orv::core::CScanType own(&withKit);
    // A braced list needs one element type, so the CScanType pointer is cast to its base.
    for (orv::core::CTagCtrl* tag : {static_cast<orv::core::CTagCtrl*>(&forwarded), &user38,
                                     static_cast<orv::core::CTagCtrl*>(&own)}) {
        tag->CopyFeederValue();
    }
    EXPECT_EQ(7, kit.Long(7002));
    EXPECT_EQ((std::vector<std::string>{"0x321 7002 7"}), kit.Sent()) << "1837 and the own classes send nothing";

    // Without a driver adapter nothing is sent and nothing fails.
    orv::core::CTagCtrl alone(7002, &owner);
    // Uses the fixture's owner, whose GetDriver answers null.
    EXPECT_EQ(0, alone.CopyFeederValue());
}

// The feeder's table has an entry for 7003 and none for 7004. Init must take the type from the
// first and fall back to long for the second, without an owner that has a kit.
TEST_F(TagObjects, InitTakesTheTypeFromTheFeederOrLong) {
    feeder.Tag(7003, kTagTypeAscii);
    orv::core::CTagCtrl known(7003, &owner);
    orv::core::CTagCtrl unknown(7004, &owner);
    known.Init();
    unknown.Init();
    EXPECT_EQ(kTagTypeAscii, known.Type());
    EXPECT_EQ(kTagTypeLong, unknown.Type());
}

}  // namespace
