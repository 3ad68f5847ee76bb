// Presets after the open and the product name of the identity.
#include <cstring>

#include "ProcessLog.h"
#include "WrapperHarness.h"

namespace dstest {
namespace {

// Checks what the wrapper adds to identity requests: the capability sets it sends to the wrapped
// source after an open, and the product name it puts into the identity. A case loads the wrapper,
// scripts the doubles or setscan.ini, sends one request and then reads the recorded calls or the
// returned name. The table tests call TearDown after each row, so that the next row starts with a
// new load.
struct Set {
    TW_UINT16 cap;
    TW_UINT16 itemType;
    int32_t item;
    bool operator==(const Set& o) const { return cap == o.cap && itemType == o.itemType && item == o.item; }
};

class Identity : public WrapperHarness {
protected:
    Identity() : WrapperHarness("TWTEST3") {}
    // Reduces the recorded calls from index `from` on to their capability sets, in order of
    // arrival. Other data types are skipped, but a capability call that is not a one-value MSG_SET
    // under the application's origin fails the test right here.
    std::vector<Set> SetsSince(int from) {
        std::vector<Set> sets;
        for (const CallRecord& r : CallsSince(from)) {
            if (r.dat != DAT_CAPABILITY) continue;
            EXPECT_EQ(MSG_SET, r.msg);
            EXPECT_EQ(TWON_ONEVALUE, r.conType);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(&m_app), r.origin) << "under the application's origin";
            sets.push_back(Set{r.cap, r.itemType, r.item});
        }
        return sets;
    }
    TW_UINT16 Open() {
        TW_IDENTITY ds{};
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
    }
    // Application and source start with different names, so the result tells who wrote last:
    // "application's" means untouched, "wrapped" means the source's name was kept. It writes to
    // Source(), so the wrapper must be loaded first.
    TW_UINT16 GetIdentity(TW_IDENTITY* ds) {
        std::memset(ds, 0, sizeof *ds);
        std::strcpy(ds->ProductName, "application's");
        std::strcpy(Source().productName, "wrapped");
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, ds);
    }
    // Without a path, Windows looks for setscan.ini in its own directory. A failed ASSERT_TRUE
    // leaves only this helper; the test itself goes on.
    void Setscan(const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileStringA(m_name.c_str(), key, value, "setscan.ini"));
    }
};

// The order is part of the expectation, since the lists are compared element by element.
const std::vector<Set> kFile = {
    {ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE},
    {ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB},
    {ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG},
    {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_JFIF},
};
// The item is compared as one 32-bit number with the whole part in its low half, so 200.0 reads as
// 200 and not as 200 shifted up by 16 bits.
const std::vector<Set> kResolutionAndSize = {
    {ICAP_XRESOLUTION, TWTY_FIX32, 200},  // 200.0: whole part 200, fraction 0
    {ICAP_YRESOLUTION, TWTY_FIX32, 200},
    {0x8000, TWTY_INT32, 1},
};

// Keeps order and duplicates: two kFile parts and kResolutionAndSize give 4 + 4 + 3 = 11 sets.
std::vector<Set> Join(std::vector<std::vector<Set>> parts) {
    std::vector<Set> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(Identity, PresetsFollowASuccessfulOpenInOrder) {
    // With both presets on, the file group is expected twice, not merged. A refused set must not
    // stop the ones after it, so all seven still arrive and the open still succeeds.
    const struct {
        const char* name;
        std::string pfs;
        bool refuseSets;
        TW_UINT16 openRc;
        std::vector<Set> sets;
    } cases[] = {
        {"no preset", "", false, TWRC_SUCCESS, {}},
        {"customer file preset", "SMP_FromCN_projectQUAVEapp=1\r\n", false, TWRC_SUCCESS, kFile},
        {"request of 2017-08-11", "ZOVrequest20170811=1\r\n", false, TWRC_SUCCESS, Join({kFile, kResolutionAndSize})},
        {"both", "SMP_FromCN_projectQUAVEapp=1\r\nZOVrequest20170811=1\r\n", false, TWRC_SUCCESS,
         Join({kFile, kFile, kResolutionAndSize})},
        {"every set refused", "ZOVrequest20170811=1\r\n", true, TWRC_SUCCESS, Join({kFile, kResolutionAndSize})},
        {"failed open", "SMP_FromCN_projectQUAVEapp=1\r\nZOVrequest20170811=1\r\n", false, TWRC_FAILURE, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.pfs = c.pfs;
        InstallAndLoad(f);
        // Return codes are scripted after the load, because they are kept in the state of the
        // source that the load brings in.
        if (c.refuseSets) Answer(DAT_CAPABILITY, MSG_SET, TWRC_FAILURE);
        if (c.openRc != TWRC_SUCCESS) Answer(DAT_IDENTITY, MSG_OPENDS, c.openRc);
        EXPECT_EQ(c.openRc, Open()) << c.name;
        ASSERT_GE(Source().callCount, 1) << c.name;
        EXPECT_EQ(MSG_OPENDS, Source().calls[0].msg) << c.name << ": the open comes first";
        // Index 0 is the open itself, so the sets are counted from 1.
        EXPECT_TRUE(c.sets == SetsSince(1)) << c.name;
        EXPECT_EQ(4, State()) << c.name;
        // Called by hand to end the row; gtest calls it once more after the test body, so TearDown
        // must stand a second run.
        TearDown();
    }
}

TEST_F(Identity, InSimulationTheNameIsBuiltFromTheFeederDriverName) {
    // KS and P get a hyphen before their digits, XB does not. A missing entry and an empty one
    // differ: the first gives the KS--Scanner name, the second leaves two spaces in a row.
    const struct {
        const char* feeder;  // null: not set
        const char* name;
    } cases[] = {
        {"KS3482V", "Norvi KS-3482V w/flatbed TWAIN"},
        {nullptr, "Norvi KS--Scanner w/flatbed TWAIN"},
        {"P2000", "Norvi P-2000 w/flatbed TWAIN"},
        {"XB360", "Norvi XB360 w/flatbed TWAIN"},
        {"KS3482V-Longer-Model", "Norvi KS-3482V-Longer-Model w/fla"},  // cut to 33 characters and the terminator
        {"", "Norvi  w/flatbed TWAIN"},
    };
    for (const auto& c : cases) {
        InstallAndLoad();
        Setscan("Simulation", "1");
        if (c.feeder) Setscan("FeederDriverName", c.feeder);
        TW_IDENTITY ds;
        // gtest prints a null character pointer as (null), so the row without a feeder can be
        // streamed too.
        EXPECT_EQ(TWRC_SUCCESS, GetIdentity(&ds)) << c.feeder;
        EXPECT_STREQ(c.name, ds.ProductName);
        EXPECT_EQ(0, Core().infoCalls) << "no core is asked in simulation";
        TearDown();
    }
}

TEST_F(Identity, OutsideSimulationTheCoreNamesTheProduct) {
    orvtest::ProcessLog log;
    // In the failing rows the source has already filled in "wrapped"; that name stays while the
    // return code turns into TWRC_FAILURE.
    const struct {
        const char* name;
        CoreKind core;
        const char* coreName;
        HRESULT hr;
        TW_UINT16 rc;
        const char* productName;
        const char* line;
    } cases[] = {
        {"the core's name", CoreKind::Loaded, "Norvi KS-3482V w/flatbed TWAIN", S_OK, TWRC_SUCCESS,
         "Norvi KS-3482V w/flatbed TWAIN", "Set Name [before = wrapped], [after = Norvi KS-3482V w/flatbed TWAIN]"},
        {"a long name is cut", CoreKind::Loaded, "Norvi KS-3482V-Longer-Model w/flatbed TWAIN", S_OK, TWRC_SUCCESS,
         "Norvi KS-3482V-Longer-Model w/fla", "Set Name"},
        {"no name", CoreKind::Loaded, "", S_OK, TWRC_FAILURE, "wrapped", "twain_name_with_flatbed = NULL"},
        {"the core fails", CoreKind::Loaded, "x", E_FAIL, TWRC_FAILURE, "wrapped", "GetScannerInfo hr = 80004005"},
        {"no core", CoreKind::None, "", S_OK, TWRC_FAILURE, "wrapped", "LoadLibrary("},
        {"a core without the export", CoreKind::LoadedWithoutInfo, "", S_OK, TWRC_FAILURE, "wrapped",
         "GetProcAddress Error"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.core = c.core;
        InstallAndLoad(f);
        // Core() is used only when a core was loaded; the "no core" row has none to script.
        if (m_core) {
            std::strcpy(Core().twainName, c.coreName);
            Core().hr = c.hr;
            // A marker the double overwrites with the flag it is passed. A 0 afterwards therefore
            // comes from the request and is not a leftover.
            Core().simulationFlag = 0xCC;
        }
        // Taken after the load, so that lines logged while loading cannot satisfy the search
        // below.
        const size_t mark = log.Size();
        TW_IDENTITY ds;
        EXPECT_EQ(c.rc, GetIdentity(&ds)) << c.name;
        EXPECT_STREQ(c.productName, ds.ProductName) << c.name;
        if (c.core == CoreKind::Loaded) {
            EXPECT_EQ(0, Core().simulationFlag) << c.name << ": live detection";
        }
        EXPECT_NE(std::string::npos, log.TextSince(mark).find(c.line)) << c.name << "\n" << log.TextSince(mark);
        TearDown();
    }
}

TEST_F(Identity, AFailingWrappedIdentityComesBackAsItCame) {
    InstallAndLoad();
    Answer(DAT_IDENTITY, MSG_GET, TWRC_FAILURE);
    // Simulation could supply a name without any core, so an unchanged name here is due to the
    // source's failure alone.
    Setscan("Simulation", "1");
    TW_IDENTITY ds;
    EXPECT_EQ(TWRC_FAILURE, GetIdentity(&ds));
    EXPECT_STREQ("application's", ds.ProductName) << "nothing was named";
}

}  // namespace
}  // namespace dstest
