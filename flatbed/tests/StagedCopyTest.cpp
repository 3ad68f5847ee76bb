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
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

constexpr const char* kStagedGlassbed = "C:\\Program Files\\Norvi Electronics\\PLT470\\Glassbed.dll";

// A folder of copies under the temporary folder; its files go with it.
class CopyFolder {
public:
    explicit CopyFolder(const std::string& name) {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        const std::string parent = std::string(temp) + "glassbed-copies";
        CreateDirectoryA(parent.c_str(), nullptr);
        m_path = parent + "\\" + name + "\\";
        CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~CopyFolder() {
        for (const std::string& file : m_files) DeleteFileA(file.c_str());
        RemoveDirectoryA(m_path.c_str());
    }
    bool Copy(const std::string& source, const std::string& name) {
        const std::string target = m_path + name;
        m_files.push_back(target);
        return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

// Glassbed.dll of a copy folder, with its factory.
class GlassbedCopy {
public:
    explicit GlassbedCopy(const std::string& folder) {
        m_module = LoadLibraryA((folder + "Glassbed.dll").c_str());
        if (m_module)
            m_create = reinterpret_cast<orv::CreateGlassbedFn>(
                reinterpret_cast<void*>(GetProcAddress(m_module, "CreateGlassbed")));
    }
    ~GlassbedCopy() {
        if (m_module) FreeLibrary(m_module);
    }
    bool ready() const { return m_create != nullptr; }
    orv::IOrvGlassbed* Create() {
        orv::IOrvGlassbed* object = nullptr;
        return m_create(&object) == S_OK ? object : nullptr;
    }
    orv::CreateGlassbedFn create() const { return m_create; }

private:
    HMODULE m_module = nullptr;
    orv::CreateGlassbedFn m_create = nullptr;
};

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
    EXPECT_EQ(0u, object->Release());
}

TEST(StagedGlassbed, InitAnswersForTheLibrariesBesideIt) {
    const std::string doubles = ProgramFolder();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // double beside the test -> name in the copy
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
        CopyFolder folder("init" + std::to_string(n++));
        ASSERT_TRUE(folder.Copy(kStagedGlassbed, "Glassbed.dll"));
        for (const auto& file : c.files) ASSERT_TRUE(folder.Copy(doubles + file.first, file.second)) << file.first;
        {
            GlassbedCopy glassbed(folder.path());
            ASSERT_TRUE(glassbed.ready()) << c.name;
            AdapterDouble adapter;
            adapter.deviceName = c.live ? "\\\\.\\USBSCAN0" : "";
            adapter.simulation = c.live ? FALSE : TRUE;
            orv::IOrvGlassbed* object = glassbed.Create();
            ASSERT_NE(nullptr, object);
            EXPECT_EQ(c.result, object->Init(&adapter)) << c.name;
            object->UnInit();
            object->Release();
            EXPECT_EQ(1, adapter.references()) << c.name;
        }
    }
}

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
        RobinDoubleControl robin(folder.path() + "robin.dll");
        ASSERT_TRUE(robin.loaded());
        robin.TakeCalls();
        EXPECT_EQ(0, object->DrvSend(isis::PIX_TAG_SET_LONG, isis::TAG_POWER_OFF_TIME, 15));
        // The failed call asks the unit for its status, as every failed call does.
        EXPECT_EQ(std::vector<std::string>{"GetScannerStatus"}, robin.TakeCalls());
    }
    object->UnInit();
    object->Release();
}

}  // namespace
