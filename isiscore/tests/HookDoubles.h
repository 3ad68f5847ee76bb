// Doubles of the wrapper and hook tests: a kit that keeps tag values and
// translations, a scanner information object that reports a flatbed or not,
// and settings UI objects with and without IOrvUICtrlInformation.
#pragma once

#include <map>
#include <string>

#include "DriverDoubles.h"
#include "orv/IsisCore.h"

namespace orvtest {

class CTagKitDouble final : public CPxnDriverDouble {
public:
    std::map<WORD, LONG> longTags;                       // PIX_TAG_GET_LONG answers
    std::map<std::string, std::string> translations;     // TranslateText
    WORD language = 1033;

    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    char* STDMETHODCALLTYPE TranslateText(char* text, int size) override;
    WORD STDMETHODCALLTYPE GetLanguageId() override { return language; }
};

class CScannerInformationDouble final : public orv::IOrvScannerInformation {
public:
    explicit CScannerInformationDouble(bool flatbed) : m_flatbed(flatbed) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&m_ref); }
    const char* STDMETHODCALLTYPE GetFullName() override { return "Norvi KS-3482V w/flatbed"; }
    char* STDMETHODCALLTYPE CopyName(char* buffer, int) override { return buffer; }
    const char* STDMETHODCALLTYPE GetFeederDriverName() override { return "KS3482V"; }
    const char* STDMETHODCALLTYPE GetFeederScannerName() override { return "KS-3482V"; }
    const char* STDMETHODCALLTYPE GetFlatbedName() override { return "PLT-470"; }
    const char* STDMETHODCALLTYPE GetStiDeviceName() override { return "STI - 0001"; }
    const wchar_t* STDMETHODCALLTYPE GetDeviceKey() override { return L"0001"; }
    BOOL STDMETHODCALLTYPE IsFlatbedPresent() override { return m_flatbed ? TRUE : FALSE; }
    BOOL STDMETHODCALLTYPE IsFeederConnected() override { return TRUE; }
    void STDMETHODCALLTYPE Destroy() override {}

    // The references others still hold (the double itself lives on the stack).
    LONG references() const { return m_ref - 1; }

private:
    bool m_flatbed;
    volatile LONG m_ref = 1;
};

// A settings UI object; with information it also answers IOrvUICtrlInformation.
class CUICtrlInformationDouble final : public orv::IOrvUICtrl, public orv::IOrvUICtrlInformation {
public:
    CUICtrlInformationDouble(bool information, bool setupOnly) : m_information(information), m_setupOnly(setupOnly) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE Init(orv::IOrvSDKDriverC2*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    int STDMETHODCALLTYPE ShowUI(orv::ORVUISHOWPARAM*) override { return 0; }
    BOOL STDMETHODCALLTYPE IsSetupOnly() override { return m_setupOnly ? TRUE : FALSE; }
    int STDMETHODCALLTYPE GetInformation(orv::ORVUISHOWPARAM*) override { return 0; }

private:
    bool m_information;
    bool m_setupOnly;
};

}  // namespace orvtest
