// The kit's driver base: the ISIS message loop of one driver instance, its tag
// store, its scan queue and the per-batch scan thread that calls the driver's
// scan operations. A driver derives from it (and from a device class) and
// overrides the operations in the order below; every override reports
// failure by throwing the ISIS code as an int.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SDKDev.h"
#include "SDKTag.h"
#include "orv/IsisKitLayout.h"
#include "orv/IsisMessages.h"

namespace orv::kit {

// A capability row {identifier, value}; see KitCapabilities.h.
struct SDKCapabilityC {
    uint32_t id;
    uintptr_t value;
};

// One entry of the tag list: the tag, its number once known, a mark that
// callers may set and clear.
struct SDKTagEntryC {
    SDKTagBaseC* tag;
    uint16_t number;
    uint16_t mark;
};

class SDKScanThreadC;

class SDKDriverBaseC : public virtual SDKDevC {
public:
    SDKDriverBaseC();
    ~SDKDriverBaseC() override;  // slot 0

    // slot 1: the kit's handling of one message; throws the ISIS code.
    virtual int HandleMessage(uint32_t hDriver, uint16_t msg, int32_t p1, int32_t p2);
    virtual void NewDriver();    // PIX_DRV_NDRIVER
    virtual void StartDriver();  // PIX_DRV_SDRIVER
    virtual void EndDriver();    // PIX_DRV_EDRIVER
    // Scan operations, called on the scan thread (base: empty, except
    // ScanForwardTags, which queues the page's image tags).
    virtual void ScanBatchStart(DWORD flags);
    virtual void ScanBatchFinish(DWORD flags);
    virtual BOOL ScanPageLoaded(DWORD flags);
    virtual void ScanPageStart(DWORD flags);
    virtual void ScanPageFinish(DWORD flags);
    virtual void ScanPageToAppFinish(DWORD flags);
    // The next piece of page data into *msg (null: nothing this time); throws
    // -4522 at the end of the page.
    virtual void ScanReadData(SDKMsgC** msg, DWORD flags);
    virtual void ScanCancel(DWORD flags);
    virtual void ScanStop(DWORD flags);
    virtual void ScanForwardTags(DWORD flags);
    // The capability table, ended by a row with identifier 0; null: none.
    virtual const SDKCapabilityC* GetCapabilities();
    virtual uint16_t TagReserved1(uint32_t) { return 0; }
    virtual bool TagReserved2() { return false; }

    // The device part reads the capability table too.
    uintptr_t DeviceCapability(uint32_t id, uintptr_t defaultValue) override { return CapabilityValue(id, defaultValue); }

    // Kit hooks after the fixed slots.
    // Shows one of the kit's dialogs by template name, modally over window p1
    // (SDKDialog.cpp): 0 after OK, -4526 after Cancel.
    virtual int RunDialog(const char* templateName, int32_t p1, int32_t p2);
    // Driver string n (PIX_DRV_GET_STRING); false when there is none.
    virtual bool GetDriverString(int32_t id, char* buffer, size_t size);
    // The largest page the device scans, one side in inches (across: the
    // width); false when the driver does not say (base).
    virtual bool LargestAreaInch(bool across, Rational* inches);

    // --- kit services used by drivers and their call-back objects ---
    // The control-update pass over the open dialog (skipped while sliders are
    // being attached); 1 after a control changed a tag.
    void UpdateDialogControls(int how);
    // A fault a window procedure of the open dialog caught; the engine answers it.
    void SetDialogFault(int code) {
        if (!m_dialogFault) m_dialogFault = code;
    }
    int TakeDialogFault() {
        const int fault = m_dialogFault;
        m_dialogFault = 0;
        return fault;
    }
    // Save (PIX_TAG_SAVE_VALUE), keep (FLUSH) or put back (RESTORE) every tag's value.
    void TagTransaction(uint16_t msg) { HandleTagMessage(msg, 0, 0); }
    void ScanAheadClearInternal();
    int DefaultHandler(uint16_t msg, int32_t p1, int32_t p2);  // the runtime's, for this driver
    SDKTagBaseC* FindTag(uint16_t number);
    SDKTagBaseC* FindTagByName(const char* name);
    const std::vector<SDKTagEntryC>& Tags();
    void ClearTagMarks(uint16_t value);
    uintptr_t CapabilityValue(uint32_t id, uintptr_t defaultValue = 0);
    const char* CapabilityText(uint32_t id);  // null when absent
    // The feeder value the driver's capabilities describe (KitCapabilities.h).
    int32_t FeederCapability();
    // Whether the driver's capabilities report CCITT Group 3 output.
    bool HasGroup3();
    // The high limit of the pixel area tags: LargestAreaInch at the current
    // resolution (282 across, 283 along), whole pixels; `fallback` when the
    // driver gives no size or the resolution is unusable.
    int32_t LargestAreaPixels(bool across, int32_t fallback);
    int ReadGammaFile(SDKTagBaseC* buffer, SDKTagBaseC* length, const char* path);
    // Puts a message into the scan queue (takes ownership); 0 or an ISIS code.
    int PutScanMessage(SDKMsgC* msg);
    // Which value set of the tags the calling thread uses (1: the batch's).
    int ActiveValueSet() const;
    bool IsScanThread() const;
    const char* ModuleBaseName();
    const char* ProfileSection();      // base name, '-', tag 1290
    const char* ProfileFileName();     // the user's setscan.ini
    const char* CommonProfileFileName();

    // Tag list registration (tag constructors and destructors).
    void RegisterTag(SDKTagBaseC* tag);
    void UnregisterTag(SDKTagBaseC* tag);

    // Called by PixMain once the object exists.
    void Attach(isis::PixDrvData* data, HINSTANCE module);

    // --- kit state (read by drivers, the call-back object and the core) ---
    volatile BYTE m_bCancelRequested = 0;
    volatile BYTE m_bStopRequested = 0;
    volatile BYTE m_bBatch = 0;
    DWORD m_dwDialogState[2] = {0, 0};  // a kit dialog is open; its argument
    BYTE m_bSimulation = 0;
    BYTE m_bAllTagsEnabled = 0;         // set during file save/restore and reset
    uint16_t m_wDriverId = 0;
    uint32_t m_hRuntime = 0;            // the runtime's data word of this driver
    HINSTANCE m_hModule = nullptr;
    void* m_pSDKCustControlInit = nullptr;  // registration block of the kit's window classes
    void* m_lpfnPaint = nullptr;            // area paint function; may be null
    DWORD m_dwUnits = 0;                    // state word that governs the Units tag
    BYTE m_bAttachSliders = 0;
    HWND m_hDialog = nullptr;               // the open kit dialog
    SDKMaxByteQueueC m_qScan;

protected:
    // Tag and choice messages, settings file and values (SDKTagStore.cpp).
    int HandleTagMessage(uint16_t msg, int32_t p1, int32_t p2);
    int SaveSettingsFile(const char* section, const char* file, isis::ProfileWriterFn writer);
    int RestoreSettingsFile(const char* section, const char* file, isis::ProfileReaderFn reader);
    // Scan messages (SDKScanProtocol.cpp).
    int HandleScanMessage(uint16_t msg, int32_t p1, int32_t p2);

private:
    friend class SDKScanThreadC;
    friend class SDKTagBaseC;
    void FillTagNumbers();
    void QueueImageTag(uint16_t number);
    int ForwardToNext(uint16_t msg, int32_t p1, int32_t p2);
    int ForwardHandleCopy(uint16_t msg, int32_t p1);  // NSTACK/NPAGE/NZONE: the next driver fills a copy
    int DeliverTagMessage(SDKMsgC* msg);   // store into the tag, send on to the next driver
    int StartBatch();
    int AskPageLoaded(int32_t* answer);
    // The bound of the application side's waits for the scan thread (ms) and
    // what happens when it runs out: the batch answers -4405 until cleared.
    DWORD ScanWaitTimeout();
    int ScanStalled(const char* where);
    void FillHandle(isis::PixDrvHandle* handle, uint32_t kind);

    int m_dialogFault = 0;
    std::vector<SDKTagEntryC> m_tags;
    bool m_bNumbersFilled = false;
    isis::PixDrvData* m_pData = nullptr;
    SDKScanThreadC* m_pScan = nullptr;
    // Per-page state of the application side.
    bool m_bPagePending = false;   // ScanPageLoaded said yes; the page is not finished
    bool m_bStalled = false;       // the scan thread queued nothing within ScanWaitTimeout
    bool m_bDataEnded = false;     // the page's data ended (or failed)
    int m_dataEndCode = 0;
    SDKMsgDataC* m_pPartial = nullptr;  // data message read in part
    uint32_t m_dwPartialUsed = 0;
    std::string m_baseName, m_section, m_profile, m_commonProfile;
};

// The name the driver's overrides use for the kit's base operations.
using SDKBaseClassC = SDKDriverBaseC;

}  // namespace orv::kit

// The driver module's factory, called by PixMain for PIX_DRV_NDRIVER; it may
// throw an ISIS code.
orv::kit::SDKDriverBaseC* NewSDKDriver();
