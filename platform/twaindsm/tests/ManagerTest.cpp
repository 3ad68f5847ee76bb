// TWAINDSM.dll in this process, over sources placed in a folder of their own
// below %WINDIR%\twain_32: the bridge copied as testdrv.ds (it drives the
// kit's test driver beside this test), a file that is no module and a module
// without DS_Entry.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "orv/Twain.h"

namespace {

// Keeps the trailing backslash so that a file name can be appended directly.
std::string TestFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

std::string SourceFolder() {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\twain_32\\OrvManagerTest";
}

struct Notice {
    TW_UINT32 from, to;
    TW_UINT16 msg;
};
// Global because the callback is a plain function without access to the fixture; SetUp empties it
// for each test.
std::vector<Notice> g_notices;

TW_UINT16 ORV_STDCALL Callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32, TW_UINT16, TW_UINT16 msg, void*) {
    g_notices.push_back(Notice{origin ? origin->Id : 0, dest ? dest->Id : 0, msg});
    return TWRC_SUCCESS;
}

// The source files are put in place once for the suite, while each test loads the DLL in SetUp and
// frees it in TearDown. When the last reference goes, the DLL's static manager goes with it, so
// the next test starts with a closed one.
class Manager : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string folder = SourceFolder();
        CreateDirectoryA(folder.c_str(), nullptr);
        // FALSE lets the copy replace a file left by an earlier run.
        ASSERT_TRUE(CopyFileA((TestFolder() + "testdrv.ds.org").c_str(), (folder + "\\testdrv.ds").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((TestFolder() + "pixmdln.dll").c_str(), (folder + "\\noentry.ds").c_str(), FALSE));
        // Share mode 0 keeps other opens out until CloseHandle, so the file must be closed before
        // a test lists it; the load then fails on its content.
        HANDLE junk = CreateFileA((folder + "\\broken.ds").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(junk, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(junk, "not a module", 12, &written, nullptr);
        CloseHandle(junk);
    }
    static void TearDownTestSuite() {
        const std::string folder = SourceFolder();
        // RemoveDirectoryA takes only an empty folder, so each file that can appear there has to
        // be deleted first.
        for (const char* name : {"testdrv.ds", "noentry.ds", "broken.ds", "testdrv.calls.log"})
            DeleteFileA((folder + "\\" + name).c_str());
        RemoveDirectoryA(folder.c_str());
    }
    void SetUp() override {
        m_module = LoadLibraryA("TWAINDSM.dll");
        ASSERT_NE(m_module, nullptr);
        m_entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(m_module, "DSM_Entry")));
        ASSERT_NE(m_entry, nullptr);
        std::strcpy(m_app.ProductName, "manager test");
        m_app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        g_notices.clear();
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }
    TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return m_entry(&m_app, dest, dg, dat, msg, data);
    }
    // Reading the manager's condition also clears it, so this can be asked just once after a
    // failure.
    TW_UINT16 Condition(TW_IDENTITY* dest) {
        TW_STATUS status{};
        Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    void OpenManager() {
        HWND parent = nullptr;
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
        EXPECT_NE(m_app.Id, 0u);
        EXPECT_TRUE(m_app.SupportedGroups & DF_DSM2);
    }
    std::vector<TW_IDENTITY> List() {
        std::vector<TW_IDENTITY> list;
        TW_IDENTITY id{};
        // The limit of 100 ends the loop even if MSG_GETNEXT never reports the end of the list.
        for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS && list.size() < 100;
             rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
            list.push_back(id);
        return list;
    }

    HMODULE m_module = nullptr;
    DSMENTRYPROC m_entry = nullptr;
    // Sent as origin with each call; MSG_OPENDSM writes the application's Id into it.
    TW_IDENTITY m_app{};
};

TEST_F(Manager, ListsTheSourcesThatLoadAndAnswerAndSkipsTheRest) {
    OpenManager();
    const std::vector<TW_IDENTITY> list = List();
    int testdrv = 0;
    for (const TW_IDENTITY& id : list) {
        if (std::string(id.ProductName) == "testdrv") ++testdrv;
        EXPECT_NE(std::string(id.ProductName), "") << "a source that did not answer";
    }
    // Other sources may be installed on the machine, so the count is exact for testdrv alone.
    EXPECT_EQ(testdrv, 1);
    // Every listed source was freed again.
    EXPECT_EQ(GetModuleHandleA((SourceFolder() + "\\testdrv.ds").c_str()), nullptr);
    TW_IDENTITY id{};
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
    // MSG_GETDEFAULT searches again and returns the first entry, which matches the earlier list as
    // long as the folders haven't changed.
    EXPECT_STREQ(id.ProductName, list[0].ProductName);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_FAILURE);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

TEST_F(Manager, KeepsItsStatesStrictly) {
    TW_IDENTITY id{};
    // The manager is still in state 2, and listing needs at least 3.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_SEQERROR);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_SEQERROR);
    OpenManager();
    HWND parent = nullptr;
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_SEQERROR);
    TW_IDENTITY nobody{};
    nobody.Id = 999;
    TW_UINT32 group = 0;
    // No source is open, so the call is refused by state before the Id 999 is looked up.
    EXPECT_EQ(Call(&nobody, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
    std::strcpy(nobody.ProductName, "no such source");
    // Opening goes by ProductName, not Id, and makes the list itself because none was asked for.
    // The failure leaves state 3, so MSG_CLOSEDSM below still succeeds.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &nobody), TWRC_FAILURE);
    EXPECT_EQ(Condition(nullptr), TWCC_NODS);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

// Open: an Id, DAT_ENTRYPOINT, the open; calls pass through; the source's
// notice reaches the registered callback; close frees the source.
TEST_F(Manager, OpensPassesOnCallsBackAndFrees) {
    OpenManager();
    TW_IDENTITY source{};
    std::strcpy(source.ProductName, "testdrv");
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS) << Condition(nullptr);
    EXPECT_NE(source.Id, 0u);
    EXPECT_NE(source.Id, m_app.Id);
    EXPECT_NE(GetModuleHandleA((SourceFolder() + "\\testdrv.ds").c_str()), nullptr);
    // The open source keeps its Id in the list.
    bool listed = false;
    // Listing loads and frees testdrv a second time, which must leave the open module in place;
    // the calls passed to it below depend on that.
    for (const TW_IDENTITY& id : List()) listed = listed || (std::string(id.ProductName) == "testdrv" && id.Id == source.Id);
    EXPECT_TRUE(listed);
    // A second open of the same source is refused.
    TW_IDENTITY again{};
    std::strcpy(again.ProductName, "testdrv");
    // The name is found, but its path is already among the open sources.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    // Passed on unchanged: the source's own answer.
    TW_UINT32 group = 0;
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_EQ(group, DG_IMAGE);
    TW_USERINTERFACE ui{FALSE, FALSE, 0};
    // Without a callback the source's notice has nowhere to go ...
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // The manager refuses the notice for want of a callback, yet enabling the source still
    // succeeds.
    EXPECT_TRUE(g_notices.empty());
    TW_PENDINGXFERS pending{};
    // Drops the pending transfers and disables the source, so that it can be enabled a second time
    // below.
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    // ... with one it arrives, from the source to this application.
    TW_CALLBACK callback{};
    callback.CallBackProc = TwAddr(reinterpret_cast<void*>(&Callback));
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback), TWRC_SUCCESS);
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].msg, MSG_XFERREADY);
    EXPECT_EQ(g_notices[0].from, source.Id);
    EXPECT_EQ(g_notices[0].to, m_app.Id);
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    ASSERT_EQ(Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    // The module is gone only if each load was matched by a free, including the one made by
    // listing while the source was open.
    EXPECT_EQ(GetModuleHandleA((SourceFolder() + "\\testdrv.ds").c_str()), nullptr);
    // Closing the last source put the manager back to state 3, so the old Id no longer reaches a
    // source and MSG_CLOSEDSM is accepted.
    EXPECT_EQ(Call(&source, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

}  // namespace
