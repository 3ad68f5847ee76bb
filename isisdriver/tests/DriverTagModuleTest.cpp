// The driver's tags as an ISIS application sees them through the runtime:
// against the core double's tag hook, and against the real ISIS core.
#include <string>
#include <vector>

#include "DriverModuleHarness.h"
#include "orv/IsisTags.h"

using namespace pxntest;

namespace {
class DriverTagModule : public DriverModule {
protected:
    void SetText(const char* key, const char* text) {
        Export<CoreDoubleSetTextFn>(m_double, "CoreDoubleSetText")(key, text);
    }
    int Count(uint16_t tag) {
        uint16_t n[2] = {0, 0};
        EXPECT_EQ(Send(PIX_CHOICE_GET_COUNT, tag, Ptr(n)), 0) << tag;
        return n[0];
    }
    std::vector<std::string> ChoiceTexts(uint16_t tag) {
        std::vector<std::string> out;
        const int n = Count(tag);
        for (int i = 0; i < n; ++i) {
            char text[600] = "";
            EXPECT_EQ(Send(PIX_CHOICE_GET_ASCII, MakeTagArg(tag, static_cast<uint16_t>(i)), Ptr(text)), 0);
            out.push_back(text);
        }
        return out;
    }
    int32_t Long(uint16_t tag) {
        int32_t v = 0x7EEEEEEE;
        EXPECT_EQ(Send(PIX_TAG_GET_LONG, tag, Ptr(&v)), 0) << tag;
        return v;
    }
    std::string Ascii(uint16_t tag) {
        char text[600] = "";
        EXPECT_EQ(Send(PIX_TAG_GET_ASCII, tag, Ptr(text)), 0) << tag;
        return text;
    }
};
}  // namespace

TEST_F(DriverTagModule, ChoicesOfTheCurrentSideFromTheTagHook) {
    InstallAs("PXNTAGS", true);
    SetText("GetPageSizeEnum", "A4:2480:3508*,Letter:2550:3300");
    SetText("GetXResolutionEnum", "200,300*,600");
    Start();
    EXPECT_EQ(ChoiceTexts(TAG_PAGESIZE), (std::vector<std::string>{"A4", "Letter"}));
    EXPECT_EQ(ChoiceTexts(TAG_XRESOLUTION), (std::vector<std::string>{"200 dpi", "300 dpi", "600 dpi"}));
    EXPECT_EQ(Ascii(TAG_PAGESIZE), "A4");

    // The core's side changes (its private message 0xFFFF): the next list is the new side's.
    SetText("GetPageSizeEnum", "Scanner's Maximum:22500:22500*");
    IOrvPxnDriver* cb = m_driverOf();
    ASSERT_NE(cb, nullptr);
    ASSERT_EQ(cb->DrvSend(PXN_MSG_RESET_SIDE_LISTS, 0, 0), 0);
    EXPECT_EQ(ChoiceTexts(TAG_PAGESIZE), std::vector<std::string>{"Scanner's Maximum"});

    // String 129 names the unit.
    EXPECT_EQ(Ascii(TAG_FLATBED_SCANNERID), "Flatbed Scanner Unit 470");
    End();
}

// "%d dpi" comes from a translation file: a "%s" there is shown as it is.
TEST_F(DriverTagModule, TranslatedResolutionTextsAreNeverFormatStrings) {
    InstallAs("PXNDPI", true);
    Start();
    HMODULE qd1 = LoadLibraryA("qd1.dll");
    ASSERT_NE(qd1, nullptr);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(qd1, path, MAX_PATH);
    std::string table(path);
    table = table.substr(0, table.find_last_of('\\') + 1) + "qd1lang.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("1040", "%d dpi", "%s%n %d ppp", table.c_str()));
    IOrvPxnServices* services = nullptr;
    ASSERT_EQ(m_driverOf()->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services)), S_OK);
    ASSERT_EQ(services->SetLanguageId(1040), 0);
    const std::vector<std::string> texts = ChoiceTexts(TAG_XRESOLUTION);
    services->SetLanguageId(1033);
    WritePrivateProfileStringA("1040", nullptr, nullptr, table.c_str());
    FreeLibrary(qd1);
    ASSERT_EQ(texts.size(), 8u) << "the kit's stock resolutions: the core double has no list";
    EXPECT_EQ(texts[4], "%s%n 300 ppp");
    End();
}

// Tag values the core queues during a page go into the tags that take them.
TEST_F(DriverTagModule, ScanValuesReachOnlyTheTagsThatTakeThem) {
    InstallAs("PXNQUEUE", true);
    m_set("pages", 1);
    m_set("scanType", 3);
    Start();
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_XRESOLUTION, 200), 0);
    Link();
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    int end = 0;
    ReadPage(&end);
    EXPECT_EQ(end, kEndOfZone);
    EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    int32_t res[2] = {0, 0};
    ASSERT_EQ(Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, Ptr(res)), 0);
    EXPECT_EQ(res[0], 200) << "the core's 300 dpi is the page's, not the setting";
    EXPECT_EQ(Long(TAG_SCANTYPE), 3);
    EXPECT_EQ(Long(TAG_BITSPERSAMPLE), 8);
    EXPECT_EQ(Long(TAG_IMAGEWIDTH), 2550) << "the area is the application's";
    UnlinkRecorder();
    End();
}

// The real core started in its simulation beside a copy of the installed
// module: the host driver stand-in (KS3482V) as its feeder, a simulated
// flatbed and a PFS.ini of this test's own. The document place, page size
// and resolution choices are the core's tag objects' lists of each side.
TEST_F(DriverTagModule, TheRealCoresSideListsReachTheApplication) {
    InstallAs("PXNREAL", false);
    const std::string folder = kInstallFolder + m_name;
    CreateDirectoryA(folder.c_str(), nullptr);
    // The installed libraries, each of which loads the next from its own folder.
    const std::string installed = kInstallFolder + std::string("PLT470\\");
    std::vector<std::string> libraries;
    WIN32_FIND_DATAA found{};
    const HANDLE find = FindFirstFileA((installed + "*.dll").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do libraries.push_back(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    for (const std::string& file : libraries)
        ASSERT_TRUE(CopyFileA((installed + file).c_str(), (folder + "\\" + file).c_str(), FALSE)) << file;
    const std::string pfs = folder + "\\PFS.ini";
    DeleteFileA(pfs.c_str());
    WritePrivateProfileStringA("PFS", "UIModuleName", "UI.dll", pfs.c_str());
    // Codes out of table order, and a resolution the host does not offer.
    WritePrivateProfileStringA("PFS", "SupportedSize", "LETTER,A5,A4", pfs.c_str());
    WritePrivateProfileStringA("PFS", "Resolution(Flatbed)", "75,150,300,600", pfs.c_str());
    // The core's simulation (its driver profile, naming the host driver) and
    // the kit's (its section before the scanner id is known), so that the
    // flatbed is simulated too.
    const std::string coreProfile = WindowsFolder() + "setscan.ini";
    WritePrivateProfileStringA(m_name.c_str(), "Simulation", "1", coreProfile.c_str());
    WritePrivateProfileStringA(m_name.c_str(), "FeederDriverName", "KS3482V", coreProfile.c_str());
    const std::string kitSection = m_name + "-", kitProfile = KitProfileFile();
    WritePrivateProfileStringA(kitSection.c_str(), "Simulation", "1", kitProfile.c_str());

    Start();
    // A flatbed is present: automatic, the flatbed and the host's feeder.
    EXPECT_EQ(ChoiceTexts(TAG_DOCUMENT_PLACE), (std::vector<std::string>{"Auto", "Flatbed", "Main Scanner"}));
    // The host offers Letter, Legal, A4, A5 and its maximum (8.5 x 14 in) at
    // 100, 150, 200, 300, 400, 500 and 600 dpi.
    const struct {
        int32_t place;
        std::vector<std::string> sizes, dpi;
    } sides[] = {
        {0, {"Letter", "Legal", "A4", "A5"}, {"150 dpi", "300 dpi", "600 dpi"}},
        {1, {"A4", "A5", "LETTER", "Scanner's Maximum"}, {"75 dpi", "150 dpi", "300 dpi", "600 dpi"}},
        {2,
         {"Letter", "Legal", "A4", "A5", "Scanner's Maximum"},
         {"100 dpi", "150 dpi", "200 dpi", "300 dpi", "400 dpi", "500 dpi", "600 dpi"}},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.place);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, side.place), 0);
        EXPECT_EQ(Long(TAG_DOCUMENT_PLACE), side.place);
        EXPECT_EQ(ChoiceTexts(TAG_PAGESIZE), side.sizes);
        EXPECT_EQ(ChoiceTexts(TAG_XRESOLUTION), side.dpi);
    }
    // The host's call-back slot reads through the core's forwarding object,
    // and the core refuses an application's write to it.
    int32_t slot = -1;
    EXPECT_EQ(Send(PIX_TAG_GET_LONG, TAG_PANEL_CANCEL_CALLBACK, Ptr(&slot)), 0);
    EXPECT_EQ(slot, 0);
    const int32_t write = Send(PIX_TAG_SET_LONG, TAG_PANEL_CANCEL_CALLBACK, 1234);
    EXPECT_EQ(static_cast<uint32_t>(static_cast<uint16_t>(kNoSuchTag)), static_cast<uint32_t>(write) >> 16) << write;
    End();
    m_driver = {};

    for (const std::string& file : libraries) DeleteFileA((folder + "\\" + file).c_str());
    DeleteFileA(pfs.c_str());
    WritePrivateProfileStringA(m_name.c_str(), nullptr, nullptr, coreProfile.c_str());
    WritePrivateProfileStringA(kitSection.c_str(), nullptr, nullptr, kitProfile.c_str());
}
