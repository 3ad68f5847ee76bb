// The staged Glassbed.dll, copied into folders of its own beside chosen
// doubles: its factory, and what Init answers when a library it loads from its
// folder is missing or lacks an entry.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ControlDoubles.h"
#include "RobinDoubleControl.h"
#include "StagedCopy.h"
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

const std::string kStagedGlassbed = std::string(kProductFolder) + "Glassbed.dll";

// Locals end in reverse order, so glassbed unloads the DLL before folder deletes the file. Both
// references to the object must be released before that, since its code lies in the DLL.
TEST(StagedGlassbed, TheFactoryMakesOneObjectWithOneReference) {
    CopyFolder folder("factory");
    ASSERT_TRUE(folder.Copy(kStagedGlassbed, "Glassbed.dll")) << GetLastError();
    GlassbedCopy glassbed(folder.path());
    ASSERT_TRUE(glassbed.ready());
    EXPECT_EQ(E_INVALIDARG, glassbed.create()(nullptr));
    orv::IOrvGlassbed* object = reinterpret_cast<orv::IOrvGlassbed*>(1);
    ASSERT_EQ(S_OK, glassbed.create()(&object));
    ASSERT_NE(nullptr, object);
    orv::IOrvScanCtrl* scan = nullptr;
    ASSERT_EQ(S_OK, object->QueryInterface(orv::IID_IOrvScanCtrl, reinterpret_cast<void**>(&scan)));
    EXPECT_EQ(isis::kNoDevice, scan->ScanBatchStart(0)) << "nothing happens before Init";
    scan->Release();
    // The scan interface has already given back the reference QueryInterface took, so reaching 0
    // here shows that the factory handed out exactly one.
    EXPECT_EQ(0u, object->Release());
}

// Runs Init once for each set of libraries. The table keeps two failures apart: a missing library
// gives kEmptyEntry, while a library that lacks a required entry gives kLibraryLoadFailed.
// SetPowerOffTime is not required, so Init still answers 0 without it. The cases with a missing or
// incomplete robin.dll run live.
TEST(StagedGlassbed, InitAnswersForTheLibrariesBesideIt) {
    const std::string doubles = ProgramFolder();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // double beside the test -> name in the copy
        // True gives the adapter a device name and turns simulation off; false leaves the name
        // empty and simulates.
        bool live;
        int result;
    } cases[] = {
        {"everything there, simulated", {{"robin_double.dll", "robin.dll"}, {"almanac_double.dll", "Almanac.dll"},
                                         {"retouch_double.dll", "Retouch.dll"}}, false, 0},
        {"everything there, live", {{"robin_double.dll", "robin.dll"}, {"almanac_double.dll", "Almanac.dll"},
                                    {"retouch_double.dll", "Retouch.dll"}}, true, 0},
        {"no Almanac.dll", {{"robin_double.dll", "robin.dll"}, {"retouch_double.dll", "Retouch.dll"}}, false,
         isis::kEmptyEntry},
        {"no Retouch.dll", {{"robin_double.dll", "robin.dll"}, {"almanac_double.dll", "Almanac.dll"}}, false,
         isis::kEmptyEntry},
        {"a Retouch.dll without OutprocessExecute", {{"robin_double.dll", "robin.dll"},
                                                     {"almanac_double.dll", "Almanac.dll"},
                                                     {"retouch_without_outprocess.dll", "Retouch.dll"}}, false,
         isis::kLibraryLoadFailed},
        {"no robin.dll", {{"almanac_double.dll", "Almanac.dll"}, {"retouch_double.dll", "Retouch.dll"}}, true,
         isis::kEmptyEntry},
        {"a robin.dll without GetDataStatus", {{"robin_without_data_status.dll", "robin.dll"},
                                               {"almanac_double.dll", "Almanac.dll"},
                                               {"retouch_double.dll", "Retouch.dll"}}, true, isis::kLibraryLoadFailed},
        {"a robin.dll without SetPowerOffTime", {{"robin_without_power_off.dll", "robin.dll"},
                                                 {"almanac_double.dll", "Almanac.dll"},
                                                 {"retouch_double.dll", "Retouch.dll"}}, true, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case a folder of its own, init0 to init7, so no case finds a
        // library that another one copied.
        CopyFolder folder("init" + std::to_string(n++));
        ASSERT_TRUE(folder.Copy(kStagedGlassbed, "Glassbed.dll"));
        // The double is renamed on the way: robin_without_data_status.dll, for example, lands as
        // robin.dll, the name under which the device object finds it.
        for (const auto& file : c.files) ASSERT_TRUE(folder.Copy(doubles + file.first, file.second)) << file.first;
        {
            // The inner block unloads this copy before the folder is deleted at the end of the
            // pass.
            GlassbedCopy glassbed(folder.path());
            ASSERT_TRUE(glassbed.ready()) << c.name;
            AdapterDouble adapter;
            adapter.deviceName = c.live ? "\\\\.\\USBSCAN0" : "";
            adapter.simulation = c.live ? FALSE : TRUE;
            orv::IOrvGlassbed* object = glassbed.Create();
            ASSERT_NE(nullptr, object);
            // EXPECT rather than ASSERT, so that UnInit and Release still run after a wrong
            // answer. They also run after an Init that is meant to fail.
            EXPECT_EQ(c.result, object->Init(&adapter)) << c.name;
            object->UnInit();
            object->Release();
            // Only the test's own reference may remain, so an Init that fails halfway must not
            // leave the adapter held.
            EXPECT_EQ(1, adapter.references()) << c.name;
        }
    }
}

// Init succeeds without SetPowerOffTime, so its absence shows only when the power-off time is set.
// DrvSend still answers 0 then; the status read recorded by the double is what reveals the failed
// call.
TEST(StagedGlassbed, AMissingPowerOffEntryCountsAsAFailedCall) {
    CopyFolder folder("nopower");
    const std::string doubles = ProgramFolder();
    ASSERT_TRUE(folder.Copy(kStagedGlassbed, "Glassbed.dll"));
    ASSERT_TRUE(folder.Copy(doubles + "robin_without_power_off.dll", "robin.dll"));
    ASSERT_TRUE(folder.Copy(doubles + "almanac_double.dll", "Almanac.dll"));
    ASSERT_TRUE(folder.Copy(doubles + "retouch_double.dll", "Retouch.dll"));
    GlassbedCopy glassbed(folder.path());
    ASSERT_TRUE(glassbed.ready());
    AdapterDouble adapter;
    orv::IOrvGlassbed* object = glassbed.Create();
    ASSERT_NE(nullptr, object);
    ASSERT_EQ(0, object->Init(&adapter));
    {
        // Windows answers a second load of the same path with the module already in the process,
        // so this control sees the calls the device object makes. Its block ends before UnInit,
        // which gives the test's extra load back first.
        RobinDoubleControl robin(folder.path() + "robin.dll");
        ASSERT_TRUE(robin.loaded());
        // Throws away the calls recorded during Init, so that the list compared below holds only
        // what DrvSend caused.
        robin.TakeCalls();
        EXPECT_EQ(0, object->DrvSend(isis::PIX_TAG_SET_LONG, isis::TAG_POWER_OFF_TIME, 15));
        // The failed call asks the unit for its status, as every failed call does.
        EXPECT_EQ(std::vector<std::string>{"GetScannerStatus"}, robin.TakeCalls());
    }
    object->UnInit();
    object->Release();
}

}  // namespace
