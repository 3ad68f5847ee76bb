// The driver adapter of a WIA scan: takes the ISIS core's place for the scan
// information, which reads the page settings from the WIA scan record.
// Lives for one scan on the scanning thread's stack; never deleted by Release.
#pragma once

#include <windows.h>

#include "orv/OrvSDKDriver.h"
#include "orv/WiaFlatbed.h"

namespace glassbed {

class CSDKDriverCForWia : public orv::IOrvSDKDriverC2, public orv::IOrvCommonInformation {
public:
    // The record stays the driver object's; "flatbed_wia_writelog" sets the log switch.
    explicit CSDKDriverCForWia(const orv::ORVWIASCANPARAM* record);
    virtual ~CSDKDriverCForWia() = default;

    // IUnknown (both bases)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IOrvSDKDriverC2
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override { return 0; }
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFeeder(WORD msg, LONG p1, LONG p2) override { return DrvSend(msg, p1, p2); }
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD msg, LONG p1, LONG p2) override { return DrvSend(msg, p1, p2); }
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return TRUE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }

    // IOrvCommonInformation
    BOOL STDMETHODCALLTYPE IsSimulationMode() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsWriteLog() override { return m_writeLog; }
    void STDMETHODCALLTYPE SetWriteLog(BOOL on) override { m_writeLog = on; }
    const char* STDMETHODCALLTYPE GetDriverProfileName(char*, int) override { return nullptr; }
    int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int) override { return 0; }
    int STDMETHODCALLTYPE GetDriverProfileString(const char*, const char*, char*, int) override { return 0; }
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    char* STDMETHODCALLTYPE TranslateText(char* buffer, int) override { return buffer; }
    const char* STDMETHODCALLTYPE GetInformationString(int) override { return " "; }
    LONG STDMETHODCALLTYPE GetInformationLong(int n) override { return n == 0 ? 1 : 0; }

private:
    const orv::ORVWIASCANPARAM* m_record;
    BOOL m_writeLog = FALSE;
};

}  // namespace glassbed
