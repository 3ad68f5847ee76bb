// Doubles of what the flatbed control object is given or makes: the core's
// driver adapter with its clipboard, the panel scan control, the kit's data
// stream, and a recording scan core with its page iterator. Everything they
// see goes into one list of events, in order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "FlatbedScanCtrl.h"
#include "ScanCoreFactory.h"
#include "orv/IsisCore.h"
#include "orv/OrvSDKDriver.h"

namespace glassbedtest {

// The events of the doubles since the last take.
std::vector<std::string>& Events();
std::vector<std::string> TakeEvents();

class PanelDouble final : public orv::IOrvPanelScanCtrl {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&m_ref); }  // owned by the test
    BOOL STDMETHODCALLTYPE IsPanelScan(int mode) override { return panelScan && mode == 2; }
    int STDMETHODCALLTYPE Wait(int mode, BYTE* loaded) override;
    void STDMETHODCALLTYPE ResetPanel() override { Events().push_back("ResetPanel"); }

    bool panelScan = false;
    int waitResult = 0;
    LONG references() const { return m_ref; }

private:
    volatile LONG m_ref = 1;
};

// The core's driver adapter: IOrvSDKDriverC2 (when offered), IOrvCommonInformation
// and IOrvClipBoard with the panel at entry 0 (when offered).
class AdapterDouble final : public orv::IOrvSDKDriverC2 {
public:
    AdapterDouble();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&m_ref); }  // owned by the test

    // Recorded into `puts`; answers putResult.
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFeeder(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD msg, LONG p1, LONG p2) override;
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return cancelRequested != 0; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return stopRequested != 0; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return FALSE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }

    // What the adapter offers and answers.
    bool offersDriverC2 = true;
    bool offersCommonInformation = true;
    bool offersClipBoard = true;
    bool panelInClipBoard = true;
    std::string deviceName = "\\\\.\\USBSCAN0";
    BOOL simulation = FALSE;
    LONG feederWindow = 3;          // the host scanner's TAG_WINDOW
    int feederWindowReadResult = 0; // what reading it answers
    LONG windowCount = 1;           // TAG_WINDOW_COUNT_FRONT on the flatbed side
    bool windowCountReadable = true; // false: reading it fails (-4502)
    LONG window = 1;                // TAG_WINDOW on the flatbed side
    volatile LONG cancelRequested = 0;  // the kit's cancel flag (the application's cancel)
    volatile LONG stopRequested = 0;    // the kit's stop flag (the application's stop)
    // When set, every tag call goes to this scripted tag table instead (the
    // kit's tags through DrvSend and DrvSendFlatbed, the host scanner's
    // through DrvSendFeeder), as the real scan information reads a window.
    orv::IOrvSDKDriverC2* tags = nullptr;

    // One PutBuffer call: LONG values as they are, RATIONAL as the numerator, ASCII as text.
    struct Put {
        WORD tag;
        WORD kind;
        LONG value;
        std::string text;
    };
    std::vector<Put> puts;
    int putResult = 0;

    PanelDouble panel;
    LONG references() const { return m_ref; }

private:
    class Information final : public orv::IOrvCommonInformation {
    public:
        explicit Information(AdapterDouble& owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            return m_owner.QueryInterface(iid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }
        BOOL STDMETHODCALLTYPE IsSimulationMode() override { return m_owner.simulation; }
        BOOL STDMETHODCALLTYPE IsWriteLog() override { return TRUE; }
        void STDMETHODCALLTYPE SetWriteLog(BOOL) override {}
        const char* STDMETHODCALLTYPE GetDriverProfileName(char* buffer, int) override { return buffer; }
        int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int def) override { return def; }
        int STDMETHODCALLTYPE GetDriverProfileString(const char*, const char*, char*, int) override { return 0; }
        int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
        char* STDMETHODCALLTYPE TranslateText(char* buffer, int) override { return buffer; }
        const char* STDMETHODCALLTYPE GetInformationString(int n) override {
            return n == orv::ORV_INFO_STI_DEVICE_NAME ? m_owner.deviceName.c_str() : "";
        }
        LONG STDMETHODCALLTYPE GetInformationLong(int) override { return 0; }

    private:
        AdapterDouble& m_owner;
    };

    class ClipBoard final : public orv::IOrvClipBoard {
    public:
        explicit ClipBoard(AdapterDouble& owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            return m_owner.QueryInterface(iid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }
        int STDMETHODCALLTYPE get_from_clipboad(int id, IUnknown** out) override;
        int STDMETHODCALLTYPE set_to_clipboad(int, IUnknown*) override { return 0; }

    private:
        AdapterDouble& m_owner;
    };

    volatile LONG m_ref = 1;
    Information m_information{*this};
    ClipBoard m_clipBoard{*this};
};

// A data sink of the kit: records the size of each chunk written.
class StreamDouble final : public orv::IOrvDataStream {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE Write(const void* data, UINT length) override;
    void STDMETHODCALLTYPE Destroy() override {}

    std::vector<UINT> chunks;
    std::vector<uint8_t> written;  // the chunks' bytes, in order
};

// The scan cores the factory makes; each page's iterator hands out three chunks.
int RecordingCoreFactory(const glassbed::ScanCoreRequest& request, glassbed::IFlatbedScanCtrl** out);
constexpr int kChunksPerPage = 3;
constexpr UINT kChunkSizes[kChunksPerPage] = {8192, 8192, 100};

}  // namespace glassbedtest
