// The driver adapter: how the device objects and the dialogs reach the ISIS
// driver module's call-back object without seeing it.
#pragma once

#include <map>
#include <array>

#include "orv/IsisCore.h"

namespace orv::core {

class COrvClipBoard;

constexpr int kNameWithFlatbedChars = 128;  // name_with_flatbed of the scanner information

class CSDKDriverC final : public IOrvSDKDriverC2, public IOrvCommonInformation, public IOrvClipBoard {
public:
    CSDKDriverC(IOrvPxnDriver* driver, IOrvScannerInformation* scannerInformation);

    // IUnknown (all three interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOrvSDKDriverC2
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFeeder(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD msg, LONG p1, LONG p2) override;
    BOOL STDMETHODCALLTYPE IsCancelRequested() override;
    BOOL STDMETHODCALLTYPE IsStopRequested() override;
    BOOL STDMETHODCALLTYPE IsBatchActive() override;
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }

    // IOrvCommonInformation
    BOOL STDMETHODCALLTYPE IsSimulationMode() override;
    BOOL STDMETHODCALLTYPE IsWriteLog() override { return TRUE; }
    void STDMETHODCALLTYPE SetWriteLog(BOOL) override {}
    const char* STDMETHODCALLTYPE GetDriverProfileName(char* buffer, int size) override;
    int STDMETHODCALLTYPE GetDriverProfileInt(const char* key, int def) override;
    int STDMETHODCALLTYPE GetDriverProfileString(const char* key, const char* def, char* buffer, int size) override;
    int STDMETHODCALLTYPE WriteDriverProfileString(const char* key, const char* value) override;
    char* STDMETHODCALLTYPE TranslateText(char* buffer, int size) override;
    const char* STDMETHODCALLTYPE GetInformationString(int n) override;
    LONG STDMETHODCALLTYPE GetInformationLong(int n) override;

    // IOrvClipBoard
    int STDMETHODCALLTYPE get_from_clipboad(int id, IUnknown** out) override;
    int STDMETHODCALLTYPE set_to_clipboad(int id, IUnknown* value) override;

    // Run once by NewDriver: services, clipboard and the panel scan control.
    int Init();
    // StartDriver hands over the devices; EndDriver takes them back (null).
    void SetDevices(IOrvHopper* feeder, IOrvGlassbed* flatbed);
    // EndDriver: drops the feeder, flatbed and scanner information references.
    void ReleaseDevices();

    IOrvSDKDriverC2* AsDriver() { return this; }
    IUnknown* AsUnknown() { return static_cast<IOrvSDKDriverC2*>(this); }

private:
    ~CSDKDriverC();
    const char* GetScannerName();
    template <typename Map>
    typename Map::mapped_type* ThreadBuffer(Map& buffers);

    volatile LONG m_ref = 1;
    IOrvPxnDriver* m_driver;                       // not counted
    IOrvPxnServices* m_services = nullptr;
    IOrvPxnSti* m_sti = nullptr;
    IOrvScannerInformation* m_scannerInformation;  // one reference until EndDriver
    COrvClipBoard* m_clipboard = nullptr;
    IOrvHopper* m_feeder = nullptr;
    IOrvGlassbed* m_flatbed = nullptr;
    // The STI device name, one buffer per calling thread so that a refill on
    // one thread never changes the text another thread was given.
    CRITICAL_SECTION m_nameLock;
    std::map<DWORD, std::array<char, kStiDeviceNameBytes>> m_scannerNames;
    std::map<DWORD, std::array<char, kNameWithFlatbedChars>> m_namesWithFlatbed;
};

}  // namespace orv::core
