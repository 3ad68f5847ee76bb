// PLT470.pxn as an ISIS application reaches it, against the core double.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DriverModuleHarness.h"
#include "ProgramRun.h"
#include "SDKMsg.h"
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"
#include "orv/IsisKitLayout.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

using namespace pxntest;

TEST_F(DriverModule, WithoutCoreTheDriverComesUpButDoesNotStart) {
    InstallAs("PXNNOCORE", false);
    Load();
    const LogWatch log;
    EXPECT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
    EXPECT_EQ(Send(PIX_DRV_SDRIVER, 0, 0), kEmptyEntry);
    // An application that scans anyway is told the core is missing.
    int32_t answer = 0;
    EXPECT_EQ(Send(PIX_DRV_STACK, 1, Ptr(&answer)), kEmptyEntry);
    End();
    const std::string lines = log.Since();
    EXPECT_NE(lines.find("m_isis is NULL in SDK_DRIVERC::NewDriver()"), std::string::npos) << lines;
    EXPECT_NE(lines.find("magpie.dll\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A"), std::string::npos)
        << "the missing-core line is written in UTF-8";
}

TEST_F(DriverModule, AModuleCopiedUnderAnotherNameLoadsTheCoreOfThatFolder) {
    InstallAs("PXNSPY", true);
    Start();
    EXPECT_NE(GetModuleHandleA("orvhelp.dll"), nullptr) << "kept loaded with the module";
    End();
    EXPECT_EQ(GetModuleHandleA("orvhelp.dll"), nullptr);
    EXPECT_EQ(Record(),
              // The kit numbers the tags in its NewDriver; the window's number
              // comes from the capability table, adjusted by the core then.
              "CreateISISCore\nNewDriver Simulation=0\nadjusted 132 rows\nkit NewDriver 0, again 0\nStartDriver\n"
              "MatchSTI NORVI KS-3482V USB\nMatchSTI NORVI PLT-470 USB\nGetScannerInformationObject\n"
              // The kit opens the first device of the driver's names: the list again.
              "MatchSTI NORVI KS-3482V USB\nMatchSTI NORVI PLT-470 USB\n"
              "EndDriver\nRelease core\n");
}

TEST_F(DriverModule, CoreFailuresAtStart) {
    struct Case {
        const char* setting;
        int startResult;
        const char* record;
    } cases[] = {
        {"failCreate", kEmptyEntry, "CreateISISCore failed\n"},
        {"noTagHook", kBadArgument, "StartDriver"},
        {"noUIHook", kBadArgument, "StartDriver"},
        // The kit's start-up already ran through the invoker: it does not run twice.
        {"newDriverFails", kOk, "kit NewDriver 0, again 0\nStartDriver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        InstallAs("PXNFAIL", true);
        m_set(c.setting, 1);
        Load();
        EXPECT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
        EXPECT_EQ(Send(PIX_DRV_SDRIVER, 0, 0), c.startResult);
        EXPECT_NE(Record().find(c.record), std::string::npos) << Record();
        End();
        FreeLibrary(m_double);
        m_double = nullptr;
    }
}

TEST_F(DriverModule, ScansPagesThatTheCoreWrites) {
    InstallAs("PXNSCAN", true);
    Start();
    Link();
    const LogWatch log;
    std::vector<std::vector<uint8_t>> pages;
    while (PageLoaded() == kStackPageLoaded) {
        int end = 0;
        pages.push_back(ReadPage(&end));
        EXPECT_EQ(end, kEndOfZone);
        ASSERT_LE(pages.size(), 2u);
    }
    ASSERT_EQ(pages.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(pages[p].size(), 3000u);
        for (uint32_t i = 0; i < pages[p].size(); ++i)
            ASSERT_EQ(pages[p][i], CoreDoublePageByte(p + 1, i)) << "page " << p + 1 << " byte " << i;
    }
    EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);

    const std::string page =
        "ScanPageLoaded yes\nScanPageStart\nScanForwardTags\nScanReadData end\nScanPageFinish\nScanPageToAppFinish\n";
    const std::string record = Record();
    std::string scan = record.substr(record.find("ScanBatchStart"));
    // The kit's first look at the capability table (the resolution tags'
    // choices) may fall into the batch; it is not a scan step.
    const size_t adjusted = scan.find("adjusted 132 rows\n");
    if (adjusted != std::string::npos) scan.erase(adjusted, std::strlen("adjusted 132 rows\n"));
    EXPECT_EQ(scan, "ScanBatchStart\n" + page + page + "ScanPageLoaded no\nScanPageStart no page\nScanBatchFinish\n");

    // The core's resolution reached the application reduced.
    bool sawResolution = false;
    for (const Received& r : g_received) {
        if (r.msg == PIX_TAG_SET_RATIONAL && r.tag == TAG_XRESOLUTION) {
            EXPECT_EQ(r.value, 300);
            EXPECT_EQ(r.denominator, 1);
            sawResolution = true;
        }
    }
    EXPECT_TRUE(sawResolution);

    // Kit first at batch start, kit last at batch finish.
    const std::string lines = log.Since();
    EXPECT_LT(Find(lines, "SDKBaseClassC::ScanBatchStart() end"), Find(lines, "COrvSDKDriverC::PutBuffer(0x7001"));
    EXPECT_LT(Find(lines, "COrvSDKDriverC::PutBuffer(0x7006"), Find(lines, "SDKBaseClassC::ScanBatchFinish() start"));
    EXPECT_NE(lines.find("[HandleMessage]in  ----------:         , PIX_DRV_STACK, 0x000001, pointer 0x"),
              std::string::npos);
}

// The core's failures at a page's end are only logged: the batch goes on.
TEST_F(DriverModule, AFailingPageFinishDoesNotStopTheBatch) {
    InstallAs("PXNFINISH", true);
    m_set("pageFinishFails", 1);
    m_set("pages", 3);
    m_set("pageBytes", 500);
    Start();
    Link();
    int pages = 0;
    while (PageLoaded() == kStackPageLoaded && pages < 4) {
        int end = 0;
        EXPECT_EQ(ReadPage(&end).size(), 500u);
        EXPECT_EQ(end, kEndOfZone);
        ++pages;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    End();
}

TEST_F(DriverModule, MessagesAreTracedInAndOut) {
    InstallAs("PXNTRACE", true);
    Start();
    const LogWatch log;
    int32_t value = 0;
    Send(PIX_TAG_GET_LONG | 0x1000, TAG_GAMMA, Ptr(&value));
    // A tag the driver does not have: the kit's unknown-tag failure inside the core's call-back comes back as the result.
    EXPECT_EQ(Send(PIX_TAG_GET_LONG, TAG_GAMMA, Ptr(&value)), kNoSuchTag);
    const std::string lines = log.Since();
    EXPECT_NE(lines.find("[HandleMessage]in  ----------:         , PIX_TAG_GET_LONG | PIX_DRV_NODUP, "
                         "TAG_GAMMA, pointer 0x"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("HandleMessage(0x0310) received exception 0xffffee6a"), std::string::npos) << lines;
    EXPECT_NE(lines.find("[HandleMessage]out         : 0xffffee6a, PIX_TAG_GET_LONG, TAG_GAMMA, "),
              std::string::npos);
    End();
}

// --- the call-back object as the core sees it ---

class CallBackObject : public DriverModule {
protected:
    void SetUp() override {
        DriverModule::SetUp();
        InstallAs("PXNCB", true);
        Start();
        m_cb = m_driverOf();
        ASSERT_NE(m_cb, nullptr);
        ASSERT_EQ(m_cb->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&m_services)), S_OK);
        ASSERT_EQ(m_cb->QueryInterface(IID_IOrvPxnSti, reinterpret_cast<void**>(&m_sti)), S_OK);
    }
    kit::SDKMaxByteQueueC* Queue() {
        void* queue = nullptr;
        m_cb->GetScanQueue(&queue);
        return static_cast<kit::SDKMaxByteQueueC*>(queue);
    }
    IOrvPxnDriver* m_cb = nullptr;
    IOrvPxnServices* m_services = nullptr;
    IOrvPxnSti* m_sti = nullptr;
};

TEST_F(CallBackObject, EveryInterfaceHandsOutTheSameThree) {
    for (IUnknown* from : {static_cast<IUnknown*>(m_cb), static_cast<IUnknown*>(m_services),
                           static_cast<IUnknown*>(m_sti)}) {
        void* out = nullptr;
        EXPECT_EQ(from->QueryInterface(IID_IOrvPxnSti, &out), S_OK);
        EXPECT_EQ(out, m_sti);
        EXPECT_EQ(from->QueryInterface(IID_IUnknown, &out), S_OK);
        EXPECT_EQ(out, m_cb);
        EXPECT_EQ(from->QueryInterface(IID_IOrvScanCtrlEx, &out), E_NOINTERFACE);
        EXPECT_EQ(from->QueryInterface(IID_IOrvPxnDriver, nullptr), E_POINTER);
    }
    EXPECT_EQ(m_cb->AddRef(), 1u);
    EXPECT_EQ(m_cb->Release(), 1u);
}

TEST_F(CallBackObject, PutBufferQueuesEachKind) {
    kit::SDKMaxByteQueueC* queue = Queue();
    queue->Clear();
    struct Rat {
        int32_t in[2];
        int32_t num, den;
    } rats[] = {{{3000000, 2000000}, 3, 2}, {{25400000, 20000001}, 254000, 200000}, {{600, 0}, 600, 1}, {{-6, 4}, -3, 2}};
    for (Rat& r : rats) {
        ASSERT_EQ(m_cb->PutBuffer(TAG_XRESOLUTION, ORV_PUT_RATIONAL, r.in), 0);
        kit::SDKMsgC* msg = queue->GetBuffer(0);
        ASSERT_NE(msg, nullptr);
        ASSERT_EQ(msg->Type(), kit::kMsgTagRational);
        auto* rat = static_cast<kit::SDKMsgTagRatC*>(msg);
        EXPECT_EQ(rat->m_wTag, TAG_XRESOLUTION);
        EXPECT_EQ(rat->m_lNumerator, r.num) << r.in[0] << "/" << r.in[1];
        EXPECT_EQ(rat->m_lDenominator, r.den) << r.in[0] << "/" << r.in[1];
        msg->Destroy();
    }
    EXPECT_EQ(m_cb->PutBuffer(TAG_XRESOLUTION, ORV_PUT_RATIONAL, nullptr), kBadArgument);
    EXPECT_EQ(m_cb->PutBuffer(TAG_SCANNERID, ORV_PUT_ASCII, nullptr), kBadArgument);
    EXPECT_EQ(m_cb->PutBuffer(1, 6, nullptr), kOutOfMemory);
    EXPECT_TRUE(m_cb->GetScanQueue(nullptr));

    ASSERT_EQ(m_cb->PutBuffer(TAG_BRIGHTNESS, ORV_PUT_LONG, reinterpret_cast<void*>(-7)), 0);
    ASSERT_EQ(m_cb->PutBuffer(TAG_SCANNERID, ORV_PUT_ASCII, const_cast<char*>("front")), 0);
    for (WORD kind : {ORV_PUT_BARDATAREADY, ORV_PUT_ENDORSER_START, ORV_PUT_ENDORSER_READY})
        ASSERT_EQ(m_cb->PutBuffer(0, kind, nullptr), 0);
    EXPECT_FALSE(m_cb->GetScanQueue(nullptr));
    const int kinds[] = {kit::kMsgTagLong, kit::kMsgTagAscii, kit::kMsgBardataReady, kit::kMsgEndorserDataStart,
                         kit::kMsgEndorserDataReady};
    for (int kind : kinds) {
        kit::SDKMsgC* msg = queue->GetBuffer(0);
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(msg->Type(), kind);
        if (kind == kit::kMsgTagLong) {
            EXPECT_EQ(static_cast<kit::SDKMsgTagLongC*>(msg)->m_lValue, -7);
        }
        if (kind == kit::kMsgTagAscii) {
            EXPECT_EQ(static_cast<kit::SDKMsgTagAsciiC*>(msg)->m_text, "front");
        }
        msg->Destroy();
    }
}

TEST_F(CallBackObject, DrvSendRefusals) {
    const int32_t kUntouched = 0x5A5A5A5A;
    int32_t out = kUntouched;
    struct Case {
        WORD msg;
        LONG p1;
        LONG p2;
        int result;
    } cases[] = {
        {0x313, TAG_COMPRESSION, Ptr(&out), kBadArgument},             // not a message the kit is asked
        {0x999, 0, 0, kBadArgument},
        {PIX_TAG_GET_FLAGS, TAG_COMPRESSION, Ptr(&out), kBadArgument},
        {PIX_TAG_GET_LONG, TAG_COMPRESSION, 0, kBadArgument},         // null answer pointers
        {PIX_CHOICE_GET_ASCII, TAG_COMPRESSION, 0, kBadArgument},
        {PIX_TAG_SET_ASCII, TAG_SCANNERID, 0, kBadArgument},
        {PIX_TAG_GET_TYPE, TAG_COMPRESSION, 0, kBadArgument},
        {PIX_TAG_GET_LONG, 5555, Ptr(&out), kNoSuchTag},               // a tag the driver does not have
        {PIX_CHOICE_GET_FLAGS, TAG_COMPRESSION, Ptr(&out), kOk},       // answered without an answer
        {PXN_MSG_RESET_SIDE_LISTS, 0, 0, kOk},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_cb->DrvSend(c.msg, c.p1, c.p2), c.result) << std::hex << c.msg;
        EXPECT_EQ(out, kUntouched) << std::hex << c.msg;
    }
    char text[128];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(m_cb->DrvSend(PIX_DRV_GET_STRING, 4711, Ptr(text)), kOutOfMemory);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(m_cb->DrvSend(PIX_DRV_GET_STRING, kStringVersion, Ptr(text)), kOk);
    EXPECT_STREQ(text, "Driver Version 1.0.11204.24001");
}

// String 129 is the unit's display name.
TEST_F(CallBackObject, DriverNameString) {
    char text[128] = "";
    ASSERT_EQ(m_cb->DrvSend(PIX_DRV_GET_STRING, -129, Ptr(text)), kOk);
    EXPECT_STREQ(text, "Norvi Velorum Flatbed Scanner Unit 470");
}

// Language, translation and the runtime value come from the kit runtime
// (qd1.dll, by ordinal).
TEST_F(CallBackObject, LanguageTranslationAndRuntimeValueFromTheRuntime) {
    constexpr WORD kItalian = 1040;
    char path[MAX_PATH] = "";
    HMODULE qd1 = LoadLibraryA("qd1.dll");  // the kit's runtime, as the driver finds it
    ASSERT_NE(qd1, nullptr);
    GetModuleFileNameA(qd1, path, MAX_PATH);
    std::string table(path);
    table = table.substr(0, table.find_last_of('\\') + 1) + "qd1lang.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("1040", "Copyright", "Diritto d'autore", table.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("1040", "Scanner", "Scansionatore", table.c_str()));
    EXPECT_EQ(m_services->GetLanguageId(), 1033);
    ASSERT_EQ(m_services->SetLanguageId(kItalian), 0);
    EXPECT_EQ(m_services->GetLanguageId(), kItalian);
    char text[32] = "Scanner";
    EXPECT_STREQ(m_services->TranslateText(text, sizeof text), "Scansionatore");
    char cut[8] = "Scanner";
    EXPECT_STREQ(m_services->TranslateText(cut, 6), "Scans") << "at most the length given";
    char none[32] = "Flatbed";
    EXPECT_STREQ(m_services->TranslateText(none, sizeof none), "Flatbed") << "no translation: the text itself";
    char buffer[128] = "";
    EXPECT_TRUE(m_services->GetDriverString(1, buffer));
    EXPECT_STREQ(buffer, "Diritto d'autore \xA9");
    m_services->SetLanguageId(1033);
    WritePrivateProfileStringA("1040", nullptr, nullptr, table.c_str());
    FreeLibrary(qd1);

    auto* data = reinterpret_cast<PixDrvData*>(static_cast<uintptr_t>(m_driver.data));
    const int32_t kept = data->runtimeValue;
    struct Case {
        int32_t value;
        BYTE expected;
    } cases[] = {{0x7FFF, FALSE}, {0x7FFE, FALSE}, {0x7FFD, TRUE}, {1, TRUE}};
    for (const Case& c : cases) {
        data->runtimeValue = c.value;
        EXPECT_EQ(m_services->CheckRuntimeValue(), c.expected) << std::hex << c.value;
    }
    data->runtimeValue = kept;
}

TEST_F(CallBackObject, CapabilityValues) {
    EXPECT_EQ(m_cb->GetCapabilityValue(5004), 300);
    EXPECT_EQ(m_cb->GetCapabilityValue(0xFFFFFFFF), 150);
    EXPECT_EQ(m_cb->GetCapabilityValue(424242), 0);
    const char* none = reinterpret_cast<const char*>(static_cast<intptr_t>(m_cb->GetCapabilityValue(0x80000000 + 1050)));
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "None");
    // The core adjusted the table once, at the first request.
    EXPECT_NE(Record().find("adjusted 132 rows\n"), std::string::npos) << Record();
    EXPECT_EQ(Record().find("adjusted again"), std::string::npos);
}

TEST_F(CallBackObject, InquiryIsAnsweredFromTheIdentity) {
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 96, 0};
    uint8_t big[96];
    std::memset(big, 0xCC, sizeof big);
    ASSERT_EQ(m_sti->ExecIn(const_cast<uint8_t*>(inquiry), big, sizeof big), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(big + 8), 28), "NORVI   XB-490          1.00");
    EXPECT_EQ(std::vector<uint8_t>(big, big + 8), (std::vector<uint8_t>{0x06, 0, 0x02, 0x02, 0x3B, 0, 0, 0x01}));
    for (size_t i = 36; i < sizeof big; ++i) ASSERT_EQ(big[i], 0xCC) << i;
    uint8_t small[5] = {};
    ASSERT_EQ(m_sti->ExecIn(const_cast<uint8_t*>(inquiry), small, sizeof small), 0);
    EXPECT_EQ(std::vector<uint8_t>(small, small + 5), (std::vector<uint8_t>{0x06, 0x00, 0x02, 0x02, 0x3B}));
    // Other commands need the device; the kit may have opened the first one
    // of the driver's names at the start, so it is closed here.
    m_sti->UninitSTI();
    const uint8_t testUnitReady[6] = {};
    EXPECT_NE(m_sti->ExecNoData(const_cast<uint8_t*>(testUnitReady), 0), 0);
    EXPECT_EQ(m_sti->SendCustom(0, 0, 0x8003, 0, 0), kBadArgument);
    EXPECT_EQ(m_sti->LockDevice(10), 0);  // no STI object: counts as locked
}

TEST_F(CallBackObject, ServicesNameTheModuleAndReachTheProfile) {
    EXPECT_STREQ(m_services->GetHelpFileName(), "PXNCB");
    EXPECT_STREQ(m_services->GetProfileSection(), "PXNCB-");
    char buffer[MAX_PATH] = "";
    EXPECT_STREQ(m_services->GetDriverProfileName(buffer, sizeof buffer), (WindowsFolder() + "setscan.ini").c_str());
    ASSERT_NE(m_services->WriteDriverProfileString("DriverTestKey", "42"), 0);
    EXPECT_EQ(m_services->GetDriverProfileInt("DriverTestKey", 7), 42);
    EXPECT_EQ(m_services->GetDriverProfileString("DriverTestKey", "", buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "42");
    char ini[64] = "";
    GetPrivateProfileStringA("PXNCB", "DriverTestKey", "", ini, sizeof ini, (WindowsFolder() + "setscan.ini").c_str());
    EXPECT_STREQ(ini, "42");
    m_services->WriteDriverProfileString("DriverTestKey", nullptr);
    EXPECT_EQ(m_services->GetDriverProfileInt("DriverTestKey", 7), 7);

    EXPECT_TRUE(m_services->GetDriverString(0, buffer));
    EXPECT_STREQ(buffer, "QuickDriver Version 1.0.10905.13001");
    EXPECT_TRUE(m_services->GetDriverString(1, buffer));
    EXPECT_STREQ(buffer, "Copyright \xA9");
    EXPECT_NE(m_services->GetHelpModule(), nullptr);
    EXPECT_EQ(m_services->GetHelpModule(), reinterpret_cast<HMODULE>(static_cast<uintptr_t>(m_driver.module)));
    EXPECT_TRUE(m_services->CheckRuntimeValue());
    EXPECT_FALSE(m_services->IsSimulationMode());
}

TEST_F(CallBackObject, CertifiedMarkIsPlacedIntoTheWindow) {
    HWND parent = CreateWindowExA(0, "STATIC", "About", WS_OVERLAPPEDWINDOW, 0, 0, 200, 80, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(m_cb->DrvSend(PIX_DRV_ABOUT, Ptr(parent), 3), 0);
    HWND mark = FindWindowExA(parent, nullptr, "SDKCertified", nullptr);
    ASSERT_NE(mark, nullptr);
    RECT rect{};
    GetWindowRect(mark, &rect);
    EXPECT_EQ(rect.right - rect.left, 200);
    DestroyWindow(parent);
    EXPECT_EQ(m_cb->DrvSend(PIX_DRV_ABOUT, 0, 3), 0);  // the class is unregistered again
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(m_driver.module)), "SDKCertified", &wc));
}

TEST_F(CallBackObject, StiInitialisationNeverFails) {
    EXPECT_EQ(m_sti->InitSTI(nullptr), 0);
    EXPECT_EQ(m_sti->InitSTI("no such scanner"), 0);  // logged, not returned
    m_sti->UninitSTI();
}

// The real ISIS core beside the installed driver module, under its own name.
TEST_F(DriverModule, TheInstalledDriverLoadsTheRealCore) {
    m_name.clear();
    const LogWatch log;
    ASSERT_EQ(m_load(nullptr, "PLT470", &m_driver, kLoadByName), 0);
    EXPECT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
    const std::string lines = log.Since();
    EXPECT_NE(lines.find("[CISIS]CISIS::NewDriver() start"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("m_isis is NULL"), std::string::npos) << lines;
    EXPECT_EQ(Send(PIX_DRV_EDRIVER, 0, 0), 0);
    EXPECT_EQ(m_unload(&m_driver), 0);
}

// The application ends a batch with PIX_DRV_SCANAHEADCLEAR: mid-page the kit
// cancels the scan, between pages it stops it; the core sees the request in
// the driver's flags during its ScanCancel or ScanStop.
TEST_F(DriverModule, TheApplicationCancelsAndStopsTheScan) {
    InstallAs("PXNCANCEL", true);
    m_set("pages", 3);
    Start();
    Link();
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    PixDrvHandle zone{};
    ASSERT_EQ(Send(PIX_DRV_NZONE, 0, Ptr(&zone)), 0);
    ASSERT_EQ(Send(PIX_DRV_FORWARD, 0, 0), 0);
    uint8_t piece[100];
    ASSERT_GT(Send(PIX_DRV_DATA, MakeDataArg(sizeof piece, 1), Ptr(piece)), 0);
    const LogWatch cancelLog;
    ASSERT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    std::string record = Record();
    EXPECT_NE(record.find("ScanCancel cancel=1 stop=0\nScanBatchFinish\n"), std::string::npos) << record;
    EXPECT_EQ(record.find("ScanStop"), std::string::npos) << record;
    // The core answers a cancel with -4526: logged as an error and thrown to the kit.
    std::string lines = cancelLog.Since();
    EXPECT_LT(Find(lines, Line(1, "SDK_DRIVERC::ScanCancel(0) start")), Find(lines, Line(3, "ScanCancel() error -4526")))
        << lines;
    EXPECT_EQ(lines.find("SDK_DRIVERC::ScanCancel() end"), std::string::npos) << lines;
    EXPECT_LT(Find(lines, "ScanCancel() error"), Find(lines, "SDK_DRIVERC::ScanBatchFinish(0) start")) << lines;

    Export<CoreDoubleResetFn>(m_double, "CoreDoubleReset")();
    m_set("pages", 3);
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    int end = 0;
    ReadPage(&end);
    EXPECT_EQ(end, kEndOfZone);
    const LogWatch stopLog;
    ASSERT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    record = Record();
    EXPECT_NE(record.find("ScanStop cancel=0 stop=1\nScanBatchFinish\n"), std::string::npos) << record;
    EXPECT_EQ(record.find("ScanCancel"), std::string::npos) << record;
    lines = stopLog.Since();
    EXPECT_LT(Find(lines, Line(1, "SDK_DRIVERC::ScanStop(0) start")), Find(lines, Line(1, "SDK_DRIVERC::ScanStop() end")))
        << lines;
    EXPECT_EQ(lines.find("ScanStop() error"), std::string::npos) << lines;

    // A stop the core refuses: logged, thrown, and the batch still finishes.
    Export<CoreDoubleResetFn>(m_double, "CoreDoubleReset")();
    m_set("pages", 3);
    m_set("stopFails", kBadArgument);
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    ReadPage(&end);
    const LogWatch failedStopLog;
    ASSERT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    EXPECT_NE(Record().find("ScanStop cancel=0 stop=1\nScanBatchFinish\n"), std::string::npos) << Record();
    lines = failedStopLog.Since();
    EXPECT_NE(lines.find(Line(3, "ScanStop() error -4433")), std::string::npos) << lines;
    EXPECT_EQ(lines.find("SDK_DRIVERC::ScanStop() end"), std::string::npos) << lines;
    m_set("stopFails", 0);

    // A batch that runs out of pages ends without either.
    Export<CoreDoubleResetFn>(m_double, "CoreDoubleReset")();
    m_set("pages", 1);
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    ReadPage(&end);
    EXPECT_EQ(PageLoaded(), kStackNoPage);
    record = Record();
    EXPECT_EQ(record.find("ScanStop"), std::string::npos) << record;
    EXPECT_EQ(record.find("ScanCancel"), std::string::npos) << record;
    End();
}

// The kit counts its STI devices when the driver starts; the driver's count
// asks the core for the scanner information first.
TEST_F(DriverModule, StartingCountsTheStiDevicesThroughTheCore) {
    InstallAs("PXNCOUNT", true);
    Start();
    const std::string record = Record();
    const size_t start = record.find("StartDriver");
    ASSERT_NE(start, std::string::npos) << record;
    EXPECT_NE(record.find("MatchSTI NORVI PLT-470 USB", start), std::string::npos) << record;
    EXPECT_NE(record.find("GetScannerInformationObject", start), std::string::npos) << record;
    End();
}

// The module's one log lives while any driver object does: a second driver
// object that comes and goes leaves the first one's log open.
TEST_F(DriverModule, ASecondDriverObjectLeavesTheLogOfTheFirst) {
    InstallAs("PXNTWICE", true);
    Start();
    PixDrvHandle second{};
    ASSERT_EQ(m_load(nullptr, m_name.c_str(), &second, kLoadByName), 0);
    ASSERT_EQ(second.entry(second.data, PIX_DRV_NDRIVER, 0, 0), 0);
    EXPECT_EQ(second.entry(second.data, PIX_DRV_EDRIVER, 0, 0), 0);
    EXPECT_EQ(m_unload(&second), 0);
    const LogWatch log;
    int32_t value = 0;
    Send(PIX_TAG_GET_LONG, TAG_BRIGHTNESS, Ptr(&value));
    EXPECT_NE(log.Since().find("[HandleMessage]out         : "), std::string::npos)
        << "the first driver object still writes its log";
    End();
}

// The real core and the driver module together: after the settings dialog the
// core clears the kit's area paint function through the driver's IOrvAreaPaint.
TEST_F(DriverModule, TheRealCoreClearsTheAreaPaintFunctionAfterItsDialog) {
    InstallAs("PXNPAINT", false);
    const std::string folder = kInstallFolder + m_name;
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((kInstallFolder + std::string("PLT470\\magpie.dll")).c_str(), CorePath().c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((kInstallFolder + std::string("PLT470\\PFS.ini")).c_str(), (folder + "\\PFS.ini").c_str(), FALSE));
    orvtest::CopyFixture("pxnuidouble.dll", folder + "\\UI.dll");
    // The core comes up in simulation: live scanner detection is not in this build.
    const std::string profile = WindowsFolder() + "setscan.ini";
    WritePrivateProfileStringA(m_name.c_str(), "Simulation", "1", profile.c_str());
    Load();
    ASSERT_EQ(Send(PIX_DRV_NDRIVER, 0, 0), 0);
    const LogWatch log;
    EXPECT_EQ(Send(PIX_DRV_SET_DIALOG, 0, 0), 0);
    const std::string lines = log.Since();
    EXPECT_NE(lines.find("ClearAreaPaintCallback(0x"), std::string::npos) << lines;
    EXPECT_NE(lines.find("COrvSDKDriverC::SetPaintCallback(0x0)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("L:103"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("IsUnknownPxn() start"), std::string::npos) << lines;
    End();
    DeleteFileA((folder + "\\UI.dll").c_str());
    DeleteFileA((folder + "\\PFS.ini").c_str());
    WritePrivateProfileStringA(m_name.c_str(), nullptr, nullptr, profile.c_str());
}

// An ISIS application in a process of its own: isisscan writes the core's pages.
TEST_F(DriverModule, IsisScanWritesThePagesOfTheCore) {
    InstallAs("PXNAPP", true);
    FreeLibrary(m_double);  // the application's process loads its own
    m_double = nullptr;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string out = std::string(temp) + "pxn-isisscan";
    CreateDirectoryA(out.c_str(), nullptr);
    const std::string page1 = out + "\\page0001.tif", page2 = out + "\\page0002.tif";
    DeleteFileA(page1.c_str());
    DeleteFileA(page2.c_str());

    const std::string command = "\"C:\\NorviTools\\isisscan.exe\" --driver \"" + orvtest::ProgramFolder() +
                                "PXNAPP.pxn\" --out \"" + out + "\"";
    constexpr DWORD kRunTimeoutMs = 60000;
    const orvtest::ProgramRun run = orvtest::RunProgram(command, out + "\\run.txt", kRunTimeoutMs);
    ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
    for (const std::string& path : {page1, page2}) {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path;
        const std::string tiff((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(tiff.size(), 3000u) << path;
        EXPECT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
        const int page = path == page1 ? 1 : 2;
        std::string expected(3000, '\0');
        for (uint32_t i = 0; i < 3000; ++i) expected[i] = static_cast<char>(CoreDoublePageByte(page, i));
        EXPECT_NE(tiff.find(expected), std::string::npos) << "the core's bytes in " << path;
    }
}

// The core's page-start failures reach the application; "no page" is an
// expected outcome and is logged as a trace line, anything else as an error.
TEST_F(DriverModule, PageStartFailuresAreLoggedByKind) {
    struct Case {
        int code;
        int libraryLevel;
    } cases[] = {{kNoPage, 1}, {kBadArgument, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        InstallAs("PXNPAGESTART", true);
        m_set("pageStartFails", c.code);
        Start();
        Link();
        const LogWatch log;
        ASSERT_EQ(PageLoaded(), kStackPageLoaded);
        int end = 0;
        EXPECT_TRUE(ReadPage(&end).empty());
        EXPECT_EQ(end, c.code);
        const std::string lines = log.Since();
        const std::string error = "ScanPageStart error " + std::to_string(c.code);
        EXPECT_NE(lines.find(Line(c.libraryLevel, error)), std::string::npos) << lines;
        EXPECT_EQ(lines.find(Line(4 - c.libraryLevel, error)), std::string::npos) << "one line, at one level";
        EndScanningCase();
    }
}

// In the kit's simulation, holding Shift stands for an empty glass: the page
// question is answered without the core. Outside simulation Shift means nothing.
TEST_F(DriverModule, ShiftMeansNoPageInSimulation) {
    const std::string kitProfile = KitProfileFile();
    auto shift = [](bool down) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_SHIFT;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    };
    for (bool simulation : {true, false}) {
        SCOPED_TRACE(simulation ? "simulation" : "no simulation");
        InstallAs("PXNSHIFT", true);
        WritePrivateProfileStringA("PXNSHIFT-", "Simulation", simulation ? "1" : "0", kitProfile.c_str());
        Start();
        IOrvPxnServices* services = nullptr;
        ASSERT_EQ(m_driverOf()->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services)), S_OK);
        EXPECT_EQ(services->IsSimulationMode(), simulation ? TRUE : FALSE);
        Link();
        const LogWatch log;
        // The focus news of an earlier test's window, still queued, would put
        // the key state back as the X server has it (Shift up): taken first.
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
        shift(true);
        ASSERT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0) << "Shift is held for the driver to see";
        // Either way a page comes: in simulation the "no page" answer leaves
        // the decision to the core's page start, as for a flatbed.
        EXPECT_EQ(PageLoaded(), kStackPageLoaded);
        shift(false);
        const std::string record = Record();
        if (simulation) {
            EXPECT_EQ(record.find("ScanPageLoaded"), std::string::npos) << "the core is not asked\n" << record;
            EXPECT_NE(record.find("ScanPageStart\n"), std::string::npos) << record;
            EXPECT_NE(log.Since().find("ScanPageLoaded returns false (SimulationMode)"), std::string::npos);
            int end = 0;
            ReadPage(&end);
            EXPECT_EQ(PageLoaded(), kStackPageLoaded) << "without Shift the core is asked again";
            EXPECT_NE(Record().find("ScanPageLoaded yes"), std::string::npos) << Record();
        } else {
            EXPECT_NE(record.find("ScanPageLoaded yes"), std::string::npos) << record;
        }
        EndScanningCase();
    }
    WritePrivateProfileStringA("PXNSHIFT-", nullptr, nullptr, kitProfile.c_str());
}
