// The driver's tags as an ISIS application sees them through the runtime:
// against the core double's tag hook, and against the real ISIS core.
#include <algorithm>
#include <cstring>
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

// The real core beside the installed module: what its tag hook answers is
// what the application sees, for page sizes, resolutions and document
// places; without its lists the kit's stock ones.
TEST_F(DriverTagModule, TheRealCoresListsReachTheApplication) {
    m_name.clear();
    ASSERT_EQ(m_load(nullptr, "PLT470", &m_driver, kLoadByName), 0);
    ASSERT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
    Send(PIX_DRV_SDRIVER, 0, 0);  // without a unit the core's devices stay off
    const std::vector<std::string> sizes = ChoiceTexts(TAG_PAGESIZE);
    ASSERT_FALSE(sizes.empty());
    for (const std::string& s : sizes) EXPECT_FALSE(s.empty());
    const std::string current = Ascii(TAG_PAGESIZE);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), current), sizes.end()) << current;
    const std::vector<std::string> dpi = ChoiceTexts(TAG_XRESOLUTION);
    ASSERT_FALSE(dpi.empty());
    for (const std::string& s : dpi) EXPECT_NE(s.find(" dpi"), std::string::npos) << s;
    // Without a unit the start failed, so the core made no tag objects: it
    // refuses the document place (-4502 composed with the driver's number),
    // and the page sizes stay listed.
    const int place = Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, 1);
    EXPECT_EQ(static_cast<uint32_t>(static_cast<uint16_t>(kNoSuchTag)), static_cast<uint32_t>(place) >> 16) << place;
    EXPECT_FALSE(ChoiceTexts(TAG_PAGESIZE).empty());
    EXPECT_EQ(Send(PIX_DRV_EDRIVER, 0, 0), 0);
    EXPECT_EQ(m_unload(&m_driver), 0);
    m_driver = {};
}
