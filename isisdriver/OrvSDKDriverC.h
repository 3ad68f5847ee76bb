// COrvSDKDriverC: the call-back object through which the ISIS core reaches the
// kit inside this driver module: tag and dialog messages, the scan queue, the
// kit's flags, texts and profile, and the kit's STI device. The driver owns
// it; AddRef and Release count nothing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orv/IsisCore.h"
#include "orv/OrvPxnDriver.h"

namespace orv::pxn {

class SDK_DRIVERC;

// IOrvAreaPaint comes after the three interfaces: through it the core clears
// the kit's area paint function after its settings and area dialogs.
class COrvSDKDriverC : public IOrvPxnDriver, public IOrvPxnServices, public IOrvPxnSti, public IOrvAreaPaint {
public:
    explicit COrvSDKDriverC(SDK_DRIVERC* driver);
    virtual ~COrvSDKDriverC();
    COrvSDKDriverC(const COrvSDKDriverC&) = delete;
    COrvSDKDriverC& operator=(const COrvSDKDriverC&) = delete;

    // IUnknown (all four interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(m_refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(m_refs); }

    // IOrvPxnDriver
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    BYTE STDMETHODCALLTYPE IsCancelRequested() override;
    BYTE STDMETHODCALLTYPE IsStopRequested() override;
    BYTE STDMETHODCALLTYPE IsBatchActive() override;
    BYTE STDMETHODCALLTYPE GetScanQueue(void** out) override;
    LONG STDMETHODCALLTYPE GetCapabilityValue(DWORD id) override;
    BYTE STDMETHODCALLTYPE Reserved10() override { return FALSE; }
    BYTE STDMETHODCALLTYPE Reserved11() override { return FALSE; }
    void STDMETHODCALLTYPE Destroy() override { delete this; }

    // IOrvPxnServices
    char* STDMETHODCALLTYPE TranslateText(char* text, int size) override;
    BYTE STDMETHODCALLTYPE IsSimulationMode() override;
    BYTE STDMETHODCALLTYPE GetDriverString(int index, char* buffer) override;
    const char* STDMETHODCALLTYPE GetProfileSection() override;
    const char* STDMETHODCALLTYPE GetHelpFileName() override;
    HMODULE STDMETHODCALLTYPE GetHelpModule() override;
    WORD STDMETHODCALLTYPE GetDriverId() override;
    const char* STDMETHODCALLTYPE GetProfileFileName() override;
    const char* STDMETHODCALLTYPE GetCommonProfileFileName() override;
    WORD STDMETHODCALLTYPE GetLanguageId() override;
    int STDMETHODCALLTYPE SetLanguageId(WORD language) override;
    const char* STDMETHODCALLTYPE GetDriverProfileName(char* buffer, int size) override;
    int STDMETHODCALLTYPE GetDriverProfileInt(const char* key, int def) override;
    int STDMETHODCALLTYPE GetDriverProfileString(const char* key, const char* def, char* buffer, int size) override;
    int STDMETHODCALLTYPE WriteDriverProfileString(const char* key, const char* value) override;
    BYTE STDMETHODCALLTYPE CheckRuntimeValue() override;
    void STDMETHODCALLTYPE ClearTagMarks(WORD mark) override;

    // IOrvPxnSti
    int STDMETHODCALLTYPE InitSTI(const char* name) override;
    void STDMETHODCALLTYPE UninitSTI() override;
    int STDMETHODCALLTYPE LockDevice(DWORD timeoutMs) override;
    void STDMETHODCALLTYPE UnlockDevice() override;
    int STDMETHODCALLTYPE SendCustom(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5) override;
    int STDMETHODCALLTYPE ExecOut(void* command, void* data, DWORD length) override;
    int STDMETHODCALLTYPE ExecIn(void* command, void* data, DWORD length) override;
    int STDMETHODCALLTYPE ExecNoData(void* command, DWORD argument) override;
    int STDMETHODCALLTYPE GetSenseData(void* buffer, DWORD length) override;
    DWORD STDMETHODCALLTYPE GetSenseInformation() override;

    // IOrvAreaPaint: the kit's area paint function (null clears it); the two
    // further words are not kept.
    void STDMETHODCALLTYPE SetPaintCallback(void* function, void* data, void* reserved) override;

    static constexpr size_t kCacheBytes = 128;  // each of the two name caches

private:
    int DrvSendMessage(WORD msg, LONG p1, LONG p2);
    int PutBufferMessage(WORD tag, WORD kind, void* value);
    int Exec(void* command, DWORD argument, void* data, DWORD length, int direction);
    // The certified window of PIX_DRV_ABOUT with p2 = 3.
    void PlaceCertifiedWindow(HWND parent);

    const LONG m_refs = 1;  // the driver owns the object: the count never changes
    char m_section[kCacheBytes] = {};
    char m_helpFile[kCacheBytes] = {};
    SDK_DRIVERC* m_pDriver;
};

// PutBuffer's reduction of a rational: a zero denominator becomes 1, both
// divided by their greatest common divisor, then by 10 while the denominator
// exceeds 1000000.
void ReducePutRational(int32_t* numerator, int32_t* denominator);

}  // namespace orv::pxn
