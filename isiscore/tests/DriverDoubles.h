// Doubles of what the ISIS driver module hands the core: its call-back object
// (IOrvPxnDriver, IOrvPxnServices, IOrvPxnSti on one object), the invoker of
// the kit's own NewDriver/StartDriver/EndDriver, and the kit's default
// handling of one message. Each records into the test program's event list.
#pragma once

#include <map>
#include <string>

#include "orv/IsisCore.h"

namespace orvtest {

// A tag store that answers the kit's DrvSend (ScriptedTagTable.h).
class CTagStoreBase {
public:
    virtual ~CTagStoreBase() = default;
    virtual int Send(WORD msg, LONG p1, LONG p2) = 0;
};

class CPxnDriverDouble : public orv::IOrvPxnDriver,
                               public orv::IOrvPxnServices,
                               public orv::IOrvPxnSti,
                               public orv::IOrvAreaPaint {
public:
    // Answers of the double.
    std::map<std::string, int> profileInts{{"Simulation", 1}};
    std::map<std::string, std::string> profileStrings{{"FeederDriverName", "KS3482V"}};
    bool simulationMode = false;
    WORD driverId = 0x1234;
    int drvSendResult = 0;
    // Values the kit's tag store answers for PIX_TAG_GET_LONG, by tag.
    std::map<LONG, LONG> tagLongs;
    // A tag whose PIX_TAG_GET_LONG throws std::bad_alloc, as code of the core's
    // own module that runs out of memory there would (0: none).
    WORD failingTag = 0;
    // When set, the kit's tag store: every DrvSend is answered by it.
    CTagStoreBase* kitTable = nullptr;
    bool offerServices = true;
    bool batchActive = false;  // a batch runs on the kit's scan thread
    bool offerAreaPaint = false;
    // The name its STI calls are recorded under ("sti.UninitSTI"); a test
    // may hold one there (HoldAt "sti.UninitSTI"), as a slow device open would.
    const char* stiName = "sti";
    WORD language = 1033;
    std::map<int, std::string> driverStrings;  // GetDriverString by id; others empty

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IOrvPxnDriver
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    BYTE STDMETHODCALLTYPE IsCancelRequested() override { return 0; }
    BYTE STDMETHODCALLTYPE IsStopRequested() override { return 0; }
    BYTE STDMETHODCALLTYPE IsBatchActive() override { return batchActive ? 1 : 0; }
    BYTE STDMETHODCALLTYPE GetScanQueue(void** out) override;
    LONG STDMETHODCALLTYPE GetCapabilityValue(DWORD) override { return 0; }
    BYTE STDMETHODCALLTYPE Reserved10() override { return 0; }
    BYTE STDMETHODCALLTYPE Reserved11() override { return 0; }
    void STDMETHODCALLTYPE Destroy() override {}

    // IOrvPxnServices
    char* STDMETHODCALLTYPE TranslateText(char* text, int) override { return text; }
    BYTE STDMETHODCALLTYPE IsSimulationMode() override { return simulationMode ? 1 : 0; }
    BYTE STDMETHODCALLTYPE GetDriverString(int, char* buffer) override;
    const char* STDMETHODCALLTYPE GetProfileSection() override { return "PLT470-"; }
    const char* STDMETHODCALLTYPE GetHelpFileName() override { return "PLT470"; }
    HMODULE STDMETHODCALLTYPE GetHelpModule() override { return nullptr; }
    WORD STDMETHODCALLTYPE GetDriverId() override { return driverId; }
    const char* STDMETHODCALLTYPE GetProfileFileName() override { return "setscan.ini"; }
    const char* STDMETHODCALLTYPE GetCommonProfileFileName() override { return "setscan.ini"; }
    WORD STDMETHODCALLTYPE GetLanguageId() override { return language; }
    int STDMETHODCALLTYPE SetLanguageId(WORD) override { return 0; }
    const char* STDMETHODCALLTYPE GetDriverProfileName(char*, int) override { return "setscan.ini"; }
    int STDMETHODCALLTYPE GetDriverProfileInt(const char* key, int def) override;
    int STDMETHODCALLTYPE GetDriverProfileString(const char* key, const char* def, char* buffer, int size) override;
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    BYTE STDMETHODCALLTYPE CheckRuntimeValue() override { return 1; }
    void STDMETHODCALLTYPE ClearTagMarks(WORD) override {}

    // IOrvPxnSti
    int STDMETHODCALLTYPE InitSTI(const char*) override { return 0; }
    void STDMETHODCALLTYPE UninitSTI() override;
    int STDMETHODCALLTYPE LockDevice(DWORD) override { return 0; }
    void STDMETHODCALLTYPE UnlockDevice() override;
    int STDMETHODCALLTYPE SendCustom(DWORD a1, DWORD a2, DWORD a3, DWORD, DWORD) override;
    int STDMETHODCALLTYPE ExecOut(void*, void*, DWORD) override { return 0; }
    int STDMETHODCALLTYPE ExecIn(void*, void*, DWORD) override { return 0; }
    int STDMETHODCALLTYPE ExecNoData(void*, DWORD) override { return 0; }
    int STDMETHODCALLTYPE GetSenseData(void*, DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetSenseInformation() override { return 0; }

    // IOrvAreaPaint
    void STDMETHODCALLTYPE SetPaintCallback(void* a, void* b, void* c) override;
};

class CInvokerDouble final : public orv::IOrvDriverBaseCallBack {
public:
    int newDriverResult = 0;
    int startDriverResult = 0;
    int endDriverResult = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE NewDriver() override;
    int STDMETHODCALLTYPE StartDriver() override;
    int STDMETHODCALLTYPE EndDriver() override;
};

// The kit's default handling of one message: answers once, 0 afterwards.
class CDefaultHandlerDouble final : public orv::IOrvSDKDriverCCallBack {
public:
    explicit CDefaultHandlerDouble(int answer = 0) : m_answer(answer) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE HandleMessage(WORD msg, LONG p1, LONG p2) override;

    int runs = 0;  // times the kit's handling really ran

private:
    int m_answer;
    int m_calls = 0;
};

}  // namespace orvtest
