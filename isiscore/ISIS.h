// CISIS: one ISIS core object per driver instance. It answers the driver
// module's messages, scan calls and dialog hooks, and owns everything the
// driver instance builds between NewDriver and EndDriver.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreInterfaces.h"
#include "ExclusionMutex.h"
#include "LibraryHolders.h"

namespace orv {
class CHelpCtrl;
}

namespace orv::core {

class COrvScannerInformation;

// Profile keys the core writes and reads itself beside the tag values.
inline constexpr const char* kScanAheadKey = "ScanAhead_XB360_Twain";
inline constexpr const char* kTwainScanModeKey = "TwainScanMode_XB360_Twain";
class CFlatbedControl;
class CScanCtrl;
class CTagCtrl;

// The area dialog's control 1121: shown only under the TWAIN bridge while an
// open modeless dialog's UI object says it is not setup-only.
bool ShowsUnitControl(IOrvUICtrl* modelessUI);

class CISIS final : public IISISCore,
              public IOrvScanCtrlEx,
              public IOrvUIHook,
              public IOrvTagHook,
              public IOrvSDKDriverCForUI,
              public IISIS {
public:
    CISIS();

    // IUnknown, shared by all six interfaces
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IISISCore
    int STDMETHODCALLTYPE HandleMessage(WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next) override;
    BOOL STDMETHODCALLTYPE MatchSTI(const char* name) override;
    int STDMETHODCALLTYPE NewDriver(IOrvPxnDriver* driver, IOrvDriverBaseCallBack* cb) override;
    int STDMETHODCALLTYPE StartDriver(IOrvDriverBaseCallBack* cb) override;
    int STDMETHODCALLTYPE EndDriver(IOrvDriverBaseCallBack* cb) override;
    int STDMETHODCALLTYPE ScanReadPanel() override;
    BOOL STDMETHODCALLTYPE ScanIsMe(const char* name) override;
    BOOL STDMETHODCALLTYPE ScanIsADFAvailable(int value) override;
    void STDMETHODCALLTYPE AdjustCapability(DWORD, LONG*) override {}
    const char* STDMETHODCALLTYPE GetEmptyString() override { return ""; }
    BOOL STDMETHODCALLTYPE IsFlatbedProfile() override { return m_flatbedProfile ? TRUE : FALSE; }
    int STDMETHODCALLTYPE GetScannerInformationObject(IOrvScannerInformation** out) override;

    // IOrvScanCtrlEx
    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* state) override;
    int STDMETHODCALLTYPE ScanCancel(int flags) override;
    int STDMETHODCALLTYPE ScanStop(int flags) override;
    int STDMETHODCALLTYPE ScanBatchStart(int flags) override;
    int STDMETHODCALLTYPE ScanForwardTags(int flags) override;
    int STDMETHODCALLTYPE ScanPageStart(int flags) override;
    int STDMETHODCALLTYPE ScanReadData(IOrvDataStream* stream, int flags) override;
    int STDMETHODCALLTYPE ScanPageFinish(int flags) override;
    int STDMETHODCALLTYPE ScanBatchFinish(int flags) override;
    int STDMETHODCALLTYPE ScanPageToAppFinish(int flags) override;

    // IOrvUIHook
    LONG STDMETHODCALLTYPE AreaDialog_start(HWND dialog) override;
    LONG STDMETHODCALLTYPE AreaDialog_ok(HWND dialog) override;
    LONG STDMETHODCALLTYPE AreaDialog_cancel(HWND dialog) override;
    LONG STDMETHODCALLTYPE Reserved6(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE Reserved7(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE Reserved8(HWND) override { return TRUE; }
    LONG STDMETHODCALLTYPE Reserved9(HWND) override { return TRUE; }
    LONG STDMETHODCALLTYPE AreaDialog_help(HWND window) override;
    LONG STDMETHODCALLTYPE PageSizeDialog_start(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE PageSizeDialog_ok(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE PageSizeDialog_cancel(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE AboutDialog(HWND dialog) override;
    LONG STDMETHODCALLTYPE AboutDialog_end(HWND dialog, BOOL ok) override;
    LONG STDMETHODCALLTYPE OrvInfoShowDialog(HWND window) override;
    LONG STDMETHODCALLTYPE Reserved17(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE ConfigureDialog_start(HWND dialog) override;
    LONG STDMETHODCALLTYPE ConfigureDialog_ok(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE ConfigureDialog_cancel(HWND) override { return 0; }

    // IOrvTagHook
    int STDMETHODCALLTYPE GetPageSizeEnum(IEnumPageSize** out) override;
    LONG STDMETHODCALLTYPE AdjustFeederValue(LONG value) override;
    int STDMETHODCALLTYPE Unsupported5(void*) override;
    int STDMETHODCALLTYPE GetPageSizeEnum2(IEnumPageSize** out) override { return GetPageSizeEnum(out); }
    int STDMETHODCALLTYPE GetDocumentPlaceList(IEnumLong** out) override;
    int STDMETHODCALLTYPE GetPageSizeList(IEnumPageSize** out) override;
    int STDMETHODCALLTYPE GetScanAheadList(IEnumLong** out) override;
    int STDMETHODCALLTYPE GetXResolutionEnum(IEnumLong** out) override;
    int STDMETHODCALLTYPE Unsupported11(void*) override;

    // IOrvSDKDriverCForUI
    int STDMETHODCALLTYPE DrvSendFromUI(WORD msg, LONG p1, LONG p2) override;

    // IISIS
    CSDKDriverC* STDMETHODCALLTYPE GetDriver() override { return m_adapter; }
    IOrvHopper* STDMETHODCALLTYPE GetFeeder() override { return m_feeder; }
    IOrvGlassbed* STDMETHODCALLTYPE GetFlatbed() override;
    std::string STDMETHODCALLTYPE TranslateText(const char* text) override;
    CTagCtrl* STDMETHODCALLTYPE GetTag(WORD tag) override;
    BOOL STDMETHODCALLTYPE IsFlatbedConnected() override;
    int STDMETHODCALLTYPE Reconnect() override;
    void STDMETHODCALLTYPE DeviceArrival() override;
    void STDMETHODCALLTYPE DeviceRemove() override;
    int STDMETHODCALLTYPE SetDocumentPlace(int place) override;

    // For the message handlers.
    IOrvPxnDriver* PxnDriver() const { return m_driver; }
    IOrvPxnServices* Services() const { return m_services; }
    // The kit's scan queue holds nothing that keeps the device busy.
    BOOL IsScanQueueIdle();
    // The queue is not idle or a batch is active.
    bool IsScanning();
    void SetFlatbedProfile(bool on) { m_flatbedProfile = on; }
    // After a settings or area dialog: the kit's area paint call-back goes.
    void ClearAreaPaintCallback();
    // Drops the UI object of an open modeless dialog.
    void ReleaseExtendedDialog();
    // The UI object of the open modeless dialog (the core keeps its reference).
    void KeepExtendedDialog(IOrvUICtrl* ui) {
        ReleaseExtendedDialog();
        m_extendedDialogUI = ui;
    }
    // The settings UI library NewDriver loaded (null when it failed).
    CUICtrlDll* UiLibrary() const { return m_uiDll.get(); }
    COrvScannerInformation* ScannerInformation() const { return m_scannerInformation; }
    CFlatbedControl* FlatbedWrapper() const { return m_flatbed; }

    // Feeder settings adjusted for particular calling applications, at batch
    // start and after the settings dialogs.
    static constexpr int kSwitchAtBatchStart = 0;
    static constexpr int kSwitchAfterDialog = 2;
    void Switch_BatchSep();
    void Switch_Margin(int mode);

    // Tag objects: the list in creation order (ISISTags.cpp).
    const std::vector<CTagCtrl*>& TagList() const { return m_tagList; }
    int get_tags_size(LONG* count);
    // PIX_TAG_GET_LONG of tag 0: the tag number at the index in p1's high word.
    int GetTagNumberByIndex(LONG p1, LONG p2);
    // PIX_TAG_SET_DEFAULT of tag 0.
    int ResetAllTags(WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next);
    // The tags from a profile file as PIX_TAG_RESTORE_FILE restores them;
    // section and file may be null (the defaults). -4500 without a feeder,
    // else 0.
    int RestoreTagsFromFile(const char* section, const char* file, IOrvSDKDriverCCallBack* next);
    // Section and file of the profile handlers: the arguments, or else the
    // services' section, and the driver ini location or the services' file.
    void ChooseProfilePlace(const char* section, const char* file, std::string* sectionName,
                            std::string* fileName) const;

private:
    ~CISIS();

    LONG AdjustedFeederValue(LONG value);
    int LoadLibraries();
    int BuildDevices();
    int StartDriver_tags();
    int init_inner_tags();
    int get_feeder_tags(std::vector<LONG>* tags);
    int StartDeviceMonitor();
    void NotifyPennant(const std::string& scannerName, int state);
    void ReleaseEverything();
    void EndDevices();
    void DeleteTags();
    // Logs and answers true when the scanner information says the host
    // scanner is gone.
    bool IsFeederMissing();
    // One field of ORVCHKAP.dll's record for the running application
    // (an AppInfoField).
    int32_t AskApplication(int field);

    volatile LONG m_ref = 1;
    std::unique_ptr<CHopperDll> m_hopperDll;
    std::unique_ptr<CGlassbedDll> m_glassbedDll;
    std::unique_ptr<CUICtrlDll> m_uiDll;
    COrvScannerInformation* m_scannerInformation = nullptr;
    CSDKDriverC* m_adapter = nullptr;
    IOrvUICtrl* m_extendedDialogUI = nullptr;
    IOrvHopper* m_feeder = nullptr;
    CFlatbedControl* m_flatbed = nullptr;
    CScanCtrl* m_scanCtrl = nullptr;
    IOrvPanelScanCtrl* m_panel = nullptr;
    IOrvPxnDriver* m_driver = nullptr;      // not counted
    IOrvPxnServices* m_services = nullptr;
    IOrvPxnSti* m_sti = nullptr;
    bool m_flatbedProfile = false;
    bool m_batchStarted = false;
    bool m_pageStarted = false;
    std::vector<CTagCtrl*> m_tagList;
    std::map<WORD, CTagCtrl*> m_tagMap;
    std::unique_ptr<COrvMutex> m_mutex;
    bool m_notified = false;
    std::string m_notifiedName;  // the feeder scanner name told to Pennant.dll at the start
    // Set by EndDriver: a device change still running stops between devices.
    volatile bool m_ending = false;
    // EndDriver left the devices to the last reference (a change outlived the stop).
    bool m_devicesLeft = false;
    std::unique_ptr<CHelpCtrl> m_help;  // from the first area help to the next
};

// Sets the flatbed profile flag and gives it its old value back on every way out.
class CFlatbedProfileScope {
public:
    explicit CFlatbedProfileScope(CISIS* core) : m_core(core), m_saved(core->IsFlatbedProfile() != FALSE) {
        m_core->SetFlatbedProfile(true);
    }
    ~CFlatbedProfileScope() { m_core->SetFlatbedProfile(m_saved); }
    CFlatbedProfileScope(const CFlatbedProfileScope&) = delete;
    CFlatbedProfileScope& operator=(const CFlatbedProfileScope&) = delete;

private:
    CISIS* m_core;
    bool m_saved;
};

}  // namespace orv::core
