// The product name of the identity from the installed core's live detection
// of the simulated unit: the built PLT470.ds in a folder of its own keeps its
// name and so reaches the PLT470 folder's magpie.dll and PLT470.ds.org.
#include <cstring>
#include <string>

#include "RegistryGuard.h"
#include "SimulatedUnitFixture.h"
#include "orv/ScannerInfo.h"
#include "orv/Twain.h"

namespace {

class LiveName : public plt470sim::SimulatedUnitTest {};

TEST_F(LiveName, TheInstalledCoreNamesTheProduct) {
    // What the core itself answers, asked directly.
    const HMODULE core = LoadLibraryA("C:\\Program Files\\Norvi Electronics\\PLT470\\magpie.dll");
    ASSERT_NE(core, nullptr) << GetLastError();
    auto info = reinterpret_cast<HRESULT(WINAPI*)(orv::ORVSCANNERINFO*)>(
        reinterpret_cast<void*>(GetProcAddress(core, "GetScannerInformation")));
    ASSERT_NE(info, nullptr);
    orv::ORVSCANNERINFO record;
    std::memset(&record, 0, sizeof record);
    record.size = orv::kScannerInfoSize;
    ASSERT_GE(info(&record), 0);
    const std::string live(record.twain_name_with_flatbed, strnlen(record.twain_name_with_flatbed, 128));
    FreeLibrary(core);
    ASSERT_FALSE(live.empty());
    EXPECT_NE(std::string::npos, live.find("w/flatbed TWAIN")) << live;

    const HMODULE ds = LoadLibraryA((orvtest::ProgramFolder() + "wrapper\\PLT470.ds").c_str());
    ASSERT_NE(ds, nullptr) << GetLastError();
    auto entry = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(ds, "DS_Entry")));
    TW_IDENTITY application{};
    TW_IDENTITY identity{};
    EXPECT_EQ(TWRC_SUCCESS, entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity));
    EXPECT_EQ(live.substr(0, sizeof identity.ProductName - 1), identity.ProductName);
    FreeLibrary(ds);
}

}  // namespace
