// The driver object of one settings dialog: tag messages go through the
// core's message table, everything else to the core's driver adapter.
#pragma once

#include "CoreInterfaces.h"

namespace orv::core {

// Joins the driver interface and the information interface in one reference-counted object for a
// dialog. Calls that need the core or its adapter are forwarded in the .cpp; the inline ones give
// fixed answers, so the dialog sees no running batch and no driver profile. No reference is held
// on core, so it must outlive this object.
class CSDKDriverCForUI final : public IOrvSDKDriverC2, public IOrvCommonInformation {
public:
    // adapter: the core's driver adapter (one reference kept); core: not counted.
    CSDKDriverCForUI(IOrvSDKDriverC2* adapter, IOrvSDKDriverCForUI* core);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFeeder(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD msg, LONG p1, LONG p2) override;
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return FALSE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }

    BOOL STDMETHODCALLTYPE IsSimulationMode() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsWriteLog() override { return TRUE; }
    void STDMETHODCALLTYPE SetWriteLog(BOOL) override {}
    const char* STDMETHODCALLTYPE GetDriverProfileName(char*, int) override { return nullptr; }
    // The caller's default is ignored: the answer is 0 whatever was passed, and the string variant
    // below leaves the caller's buffer untouched.
    int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int) override { return 0; }
    int STDMETHODCALLTYPE GetDriverProfileString(const char*, const char*, char*, int) override { return 0; }
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    char* STDMETHODCALLTYPE TranslateText(char* buffer, int size) override;
    const char* STDMETHODCALLTYPE GetInformationString(int n) override;
    LONG STDMETHODCALLTYPE GetInformationLong(int n) override;

private:
    // Private, so that the object can end only through Release.
    ~CSDKDriverCForUI();
    IOrvCommonInformation* Information();

    // Starts at 1: the creator already owns the first reference and must not add one for itself.
    volatile LONG m_ref = 1;
    IOrvSDKDriverC2* m_adapter;
    IOrvSDKDriverCForUI* m_core;
};

}  // namespace orv::core
