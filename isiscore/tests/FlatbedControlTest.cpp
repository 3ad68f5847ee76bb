// The flatbed wrapper in the test program, with the Glassbed.dll double that
// lies beside it (the core's own folder is the program's here).
#include <gtest/gtest.h>

#include <functional>

#include "CoreTestSupport.h"
#include "CorePaths.h"
#include "FlatbedControl.h"
#include "HookDoubles.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"
#include "orv/OrvDeviceInfo.h"
#include "orv/IsisMessages.h"

using namespace orvtest;
using orv::core::CFlatbedControl;

namespace {

// The wrapper answers its out-of-memory code for a call it has no flatbed object to pass on to;
// the double's own answer is 0, so the tests can tell the two apart.
constexpr int kNoFlatbed = orv::isis::kOutOfMemory;

// Every scan slot of the wrapper, each answering what the slot answered.
std::vector<std::pair<const char*, std::function<int(CFlatbedControl*)>>> ScanCalls() {
    // The arguments are placeholders, as only the returned code matters. The tests run the whole
    // table once without a flatbed and once with one, so a slot added here is checked in both
    // states.
    return {
        {"ScanPageLoaded", [](CFlatbedControl* c) { UINT32 state = 0; return c->ScanPageLoaded(0, &state); }},
        {"ScanCancel", [](CFlatbedControl* c) { return c->ScanCancel(0); }},
        {"ScanBatchStart", [](CFlatbedControl* c) { return c->ScanBatchStart(0); }},
        {"ScanForwardTags", [](CFlatbedControl* c) { return c->ScanForwardTags(0); }},
        {"ScanPageStart", [](CFlatbedControl* c) { return c->ScanPageStart(0); }},
        {"ScanReadData", [](CFlatbedControl* c) { return c->ScanReadData(nullptr, 0); }},
        {"ScanPageFinish", [](CFlatbedControl* c) { return c->ScanPageFinish(0); }},
        {"ScanBatchFinish", [](CFlatbedControl* c) { return c->ScanBatchFinish(0); }},
    };
}

// What happened to flatbed objects (the library's load and unload aside).
std::vector<std::string> FlatbedEvents() {
    std::vector<std::string> events;
    // The recorded order is kept, so comparing the whole result with a list also catches a call
    // too many, not just a missing one.
    for (const std::string& e : EventsStartingWith("Glassbed.")) {
        if (e != "Glassbed.attach" && e != "Glassbed.detach") events.push_back(e);
    }
    return events;
}

// Events and forced results live outside the fixture, so they are cleared on both sides of a test;
// a result forced for Glassbed.Init would otherwise carry over into the next one.
class FlatbedControl : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
    }
    void TearDown() override {
        ClearEvents();
        ClearValues();
    }
};

TEST_F(FlatbedControl, WithoutAFlatbedEverythingAnswersNoFlatbed) {
    CScannerInformationDouble information(false);
    // The wrapper is reference counted and lives on the heap: construction takes one reference on
    // the information object, UnInit gives it back, and the final Release ends the wrapper.
    auto* control = new CFlatbedControl(&information);
    EXPECT_EQ(1, information.references());

    // A scanner without a flatbed is no error: Init succeeds and creates nothing, and only the
    // forwarded calls are refused.
    EXPECT_EQ(0, control->Init(nullptr));
    EXPECT_EQ(-1, IndexOf("Glassbed.Create"));
    EXPECT_EQ(kNoFlatbed, control->DrvSend(orv::isis::PIX_TAG_GET_LONG, 282, 0));
    for (auto& [name, call] : ScanCalls()) EXPECT_EQ(kNoFlatbed, call(control)) << name;
    orv::ORVDEVICEINFO info = {};
    control->GetInfo(&info);  // nothing to ask: stays untouched
    // An arrival does not create a flatbed by itself; the information object must report one too.
    EXPECT_EQ(0, control->Arrival(nullptr));
    EXPECT_EQ(-1, IndexOf("Glassbed.Create"));

    // The information double is a local variable, so its reference has to be returned here, before
    // the test's scope ends.
    control->UnInit();
    EXPECT_EQ(0, information.references());
    control->Release();
}

TEST_F(FlatbedControl, RemoveDropsTheFlatbedUntilItArrivesAgain) {
    CScannerInformationDouble information(true);
    auto* control = new CFlatbedControl(&information);
    ASSERT_EQ(0, control->Init(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Glassbed.Create", "Glassbed.Init"}), FlatbedEvents());
    EXPECT_EQ(0, control->DrvSend(orv::isis::PIX_TAG_GET_LONG, 282, 0));
    for (auto& [name, call] : ScanCalls()) EXPECT_EQ(0, call(control)) << name;

    ClearEvents();
    EXPECT_EQ(0, control->Arrival(nullptr));
    EXPECT_TRUE(FlatbedEvents().empty()) << "a present flatbed stays as it is";

    EXPECT_EQ(0, control->Remove());
    // Destroy is absent from this list: the removed object is shut down, but a scan interface on
    // it is still held.
    EXPECT_EQ((std::vector<std::string>{"Glassbed.UnInit"}), FlatbedEvents());
    EXPECT_EQ(kNoFlatbed, control->DrvSend(orv::isis::PIX_TAG_GET_LONG, 282, 0));
    // Asked twice, so that a refused call is seen to leave the wrapper in the same state.
    EXPECT_EQ(kNoFlatbed, control->DrvSend(orv::isis::PIX_TAG_GET_LONG, 282, 0));

    ClearEvents();
    // The replacement is created and started before the last reference to the old object goes, so
    // both exist for a moment.
    EXPECT_EQ(0, control->Arrival(nullptr));
    // The scan interface of the removed object goes only now.
    EXPECT_EQ((std::vector<std::string>{"Glassbed.Create", "Glassbed.Init", "Glassbed.Destroy"}),
              FlatbedEvents());
    EXPECT_EQ(0, control->DrvSend(orv::isis::PIX_TAG_GET_LONG, 282, 0));

    ClearEvents();
    control->UnInit();
    // Without a Remove before it, UnInit does both steps in one go: it shuts the object down and
    // lets its last reference go.
    EXPECT_EQ((std::vector<std::string>{"Glassbed.UnInit", "Glassbed.Destroy"}), FlatbedEvents());
    EXPECT_EQ(0, information.references());
    control->Release();
}

TEST_F(FlatbedControl, InitPassesOnTheFlatbedsFailure) {
    // A positive failure is turned into a negative code, 5 becoming -4405, while codes that are
    // already negative, such as -4410, come through as they are.
    struct Case {
        int initResult;
        int expected;
    } cases[] = {{5, -4405}, {-4410, -4410}, {-4500, -4500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initResult);
        SetValue("Glassbed.Init", c.initResult);
        CScannerInformationDouble information(true);
        auto* control = new CFlatbedControl(&information);
        EXPECT_EQ(c.expected, control->Init(nullptr));
        EXPECT_EQ(kNoFlatbed, control->ScanBatchStart(0)) << "no scan interface without a started flatbed";
        // UnInit is still needed after a failed Init, because the wrapper took its reference on
        // the information object in the constructor.
        control->UnInit();
        control->Release();
    }
}

TEST_F(FlatbedControl, WithoutGlassbedLibraryAReportedFlatbedFails) {
    // The core's own folder becomes one without Glassbed.dll.
    const std::string folder = MakeCoreFolder("noglassbed", {});
    HMODULE module = LoadLibraryA((folder + "\\magpie.dll").c_str());
    ASSERT_NE(nullptr, module);
    // The core module is switched only while the constructor runs, and is reset before Init. The
    // failure seen below therefore depends on the folder being looked up during construction.
    orv::core::SetCoreModule(module);
    CScannerInformationDouble information(true);
    auto* control = new CFlatbedControl(&information);
    orv::core::SetCoreModule(nullptr);
    // The information object reports a flatbed here, so the missing library is an error, unlike a
    // scanner that has none.
    EXPECT_EQ(orv::isis::kBadArgument, control->Init(nullptr));
    EXPECT_EQ(kNoFlatbed, control->DrvSend(orv::isis::PIX_TAG_GET_LONG, 282, 0));
    control->UnInit();
    control->Release();
    FreeLibrary(module);
}

TEST_F(FlatbedControl, OffersItsThreeInterfacesInOrder) {
    CScannerInformationDouble information(false);
    auto* control = new CFlatbedControl(&information);
    void* unknown = nullptr;
    void* glassbed = nullptr;
    void* scan = nullptr;
    void* change = nullptr;
    void* other = nullptr;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IUnknown, &unknown));
    ASSERT_EQ(S_OK, control->QueryInterface(orv::IID_IOrvGlassbed, &glassbed));
    ASSERT_EQ(S_OK, control->QueryInterface(orv::IID_IOrvScanCtrl, &scan));
    ASSERT_EQ(S_OK, control->QueryInterface(orv::IID_IOrvDeviceChange, &change));
    EXPECT_EQ(E_NOINTERFACE, control->QueryInterface(orv::IID_IOrvHopper, &other));
    // The variable started as null, so this shows that a refused query hands out no pointer.
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, control->QueryInterface(IID_IUnknown, nullptr));
    // The wrapper derives from several interfaces, so their addresses within the object may
    // differ. IUnknown has to be one fixed address, here that of the glassbed interface; the casts
    // below work out the others.
    EXPECT_EQ(unknown, glassbed);
    EXPECT_EQ(static_cast<orv::IOrvGlassbed*>(control), glassbed);
    EXPECT_EQ(static_cast<orv::IOrvScanCtrl*>(control), scan);
    EXPECT_EQ(static_cast<orv::IOrvDeviceChange*>(control), change);
    // Four references handed out, one of creation.
    for (int i = 0; i < 4; ++i) control->Release();
    // The interfaces share one count, so the four releases through the wrapper pointer balance the
    // queries, and the creation reference is left for the last Release to bring to 0.
    control->UnInit();
    EXPECT_EQ(0u, control->Release());
}

}  // namespace
