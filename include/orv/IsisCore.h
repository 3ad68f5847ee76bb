// The ISIS core's interfaces and the interfaces of the libraries it loads:
// what the ISIS driver module, the flatbed control, the feeder control and the
// settings user interface call, and what the core calls of them.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "orv/Abi.h"
#include "orv/OrvPxnDriver.h"
#include "orv/OrvSDKDriver.h"

namespace orv {

// {06EE2F26-484C-4083-A5AA-CC495BBE2E0D}
inline constexpr IID IID_IISISCore = {
    0x06EE2F26, 0x484C, 0x4083, {0xA5, 0xAA, 0xCC, 0x49, 0x5B, 0xBE, 0x2E, 0x0D}};
// {A7116664-F08E-4FCB-9E2D-74ACC8C414F5}
inline constexpr IID IID_IOrvScanCtrlEx = {
    0xA7116664, 0xF08E, 0x4FCB, {0x9E, 0x2D, 0x74, 0xAC, 0xC8, 0xC4, 0x14, 0xF5}};
// {1D9BD404-B9F6-444C-9F6A-363557F78694}
inline constexpr IID IID_IOrvUIHook = {
    0x1D9BD404, 0xB9F6, 0x444C, {0x9F, 0x6A, 0x36, 0x35, 0x57, 0xF7, 0x86, 0x94}};
// {1CB7DB83-3294-4EE8-9EF0-3CEECC64296A}
inline constexpr IID IID_IOrvTagHook = {
    0x1CB7DB83, 0x3294, 0x4EE8, {0x9E, 0xF0, 0x3C, 0xEE, 0xCC, 0x64, 0x29, 0x6A}};
// {6B8D4670-6A2A-4E87-9372-80BD61B405A0}
inline constexpr IID IID_IOrvScannerInformation = {
    0x6B8D4670, 0x6A2A, 0x4E87, {0x93, 0x72, 0x80, 0xBD, 0x61, 0xB4, 0x05, 0xA0}};
// {CDAAC51F-2B68-433F-B1C1-F345B74DC740}
inline constexpr IID IID_IOrvGlassbed = {
    0xCDAAC51F, 0x2B68, 0x433F, {0xB1, 0xC1, 0xF3, 0x45, 0xB7, 0x4D, 0xC7, 0x40}};
// {8BAB765B-480C-4299-9465-DC3BA7F8C068}
inline constexpr IID IID_IOrvScanCtrl = {
    0x8BAB765B, 0x480C, 0x4299, {0x94, 0x65, 0xDC, 0x3B, 0xA7, 0xF8, 0xC0, 0x68}};
// {2D142EBB-8C90-4AE1-8B60-E595C651DBCA}
inline constexpr IID IID_IOrvDeviceChange = {
    0x2D142EBB, 0x8C90, 0x4AE1, {0x8B, 0x60, 0xE5, 0x95, 0xC6, 0x51, 0xDB, 0xCA}};
// {5D3190D5-5C1E-4558-9B36-AC8EF79BB79B}
inline constexpr IID IID_IOrvHopper = {
    0x5D3190D5, 0x5C1E, 0x4558, {0x9B, 0x36, 0xAC, 0x8E, 0xF7, 0x9B, 0xB7, 0x9B}};
// {B1244C8B-3263-4BEF-9D6F-BE31CF366D51}
inline constexpr IID IID_IOrvDataStream = {
    0xB1244C8B, 0x3263, 0x4BEF, {0x9D, 0x6F, 0xBE, 0x31, 0xCF, 0x36, 0x6D, 0x51}};
// {368FB063-014B-419F-8751-C10A47CB83B2}
inline constexpr IID IID_IOrvUICtrl = {
    0x368FB063, 0x014B, 0x419F, {0x87, 0x51, 0xC1, 0x0A, 0x47, 0xCB, 0x83, 0xB2}};
// {AE18451F-A1B0-429A-8694-9BA6E454BA7E}
inline constexpr IID IID_IOrvUICtrlEx = {
    0xAE18451F, 0xA1B0, 0x429A, {0x86, 0x94, 0x9B, 0xA6, 0xE4, 0x54, 0xBA, 0x7E}};
// {8DD875E5-D4C6-4337-842A-E9FDCC46E145}
inline constexpr IID IID_IOrvUICtrlInformation = {
    0x8DD875E5, 0xD4C6, 0x4337, {0x84, 0x2A, 0xE9, 0xFD, 0xCC, 0x46, 0xE1, 0x45}};
// {1D2020EB-0B00-A958-D34F-4D9892454AC2}
inline constexpr IID IID_IOrvPanelScanCtrl = {
    0x1D2020EB, 0x0B00, 0xA958, {0xD3, 0x4F, 0x4D, 0x98, 0x92, 0x45, 0x4A, 0xC2}};
// {8596794A-3BE8-4E0A-8306-CD9E65051ED1}
inline constexpr IID IID_IOrvAreaPaint = {
    0x8596794A, 0x3BE8, 0x4E0A, {0x83, 0x06, 0xCD, 0x9E, 0x65, 0x05, 0x1E, 0xD1}};

struct ORVDEVICEINFO;  // the flatbed control's device facts

// The kit's default handling of one ISIS message; runs at most once per
// object, every later call answers 0 and does nothing.
struct IOrvSDKDriverCCallBack : IUnknown {
    ORV_METHOD(int) HandleMessage(WORD msg, LONG p1, LONG p2) = 0;  // slot 3
};

// The kit's own start-up, start and end of a driver instance.
struct IOrvDriverBaseCallBack : IUnknown {
    ORV_METHOD(int) NewDriver() = 0;    // slot 3
    ORV_METHOD(int) StartDriver() = 0;  // slot 4
    ORV_METHOD(int) EndDriver() = 0;    // slot 5
};

// Data sink of one ScanReadData call (the driver module builds it).
struct IOrvDataStream : IUnknown {
    ORV_METHOD(int) Write(const void* data, UINT length) = 0;  // slot 3
    ORV_METHOD(void) Destroy() = 0;                            // slot 4: deleting destructor
};

// The scanner information cache.
struct IOrvScannerInformation : IUnknown {
    ORV_METHOD(const char*) GetFullName() = 0;                   // slot 3
    ORV_METHOD(char*) CopyName(char* buffer, int length) = 0;    // slot 4: name_with_flatbed
    ORV_METHOD(const char*) GetFeederDriverName() = 0;           // slot 5
    ORV_METHOD(const char*) GetFeederScannerName() = 0;          // slot 6
    ORV_METHOD(const char*) GetFlatbedName() = 0;                // slot 7
    ORV_METHOD(const char*) GetStiDeviceName() = 0;              // slot 8
    ORV_METHOD(const wchar_t*) GetDeviceKey() = 0;               // slot 9
    ORV_METHOD(BOOL) IsFlatbedPresent() = 0;                     // slot 10
    ORV_METHOD(BOOL) IsFeederConnected() = 0;                    // slot 11
    ORV_METHOD(void) Destroy() = 0;                              // slot 12: deleting destructor
};

// The per-device scan sequence (flatbed control, feeder control, the core's wrappers).
struct IOrvScanCtrl : IUnknown {
    ORV_METHOD(int) ScanPageLoaded(int flags, UINT32* result) = 0;       // slot 3: 1 no page, 2 page
    ORV_METHOD(int) ScanCancel(int flags) = 0;                           // slot 4
    ORV_METHOD(int) ScanBatchStart(int flags) = 0;                       // slot 5
    ORV_METHOD(int) ScanForwardTags(int flags) = 0;                      // slot 6
    ORV_METHOD(int) ScanPageStart(int flags) = 0;                        // slot 7
    ORV_METHOD(int) ScanReadData(IOrvDataStream* stream, int flags) = 0; // slot 8
    ORV_METHOD(int) ScanPageFinish(int flags) = 0;                       // slot 9
    ORV_METHOD(int) ScanBatchFinish(int flags) = 0;                      // slot 10
};

// The core's scan interface, called on the kit's scan thread.
struct IOrvScanCtrlEx : IUnknown {
    ORV_METHOD(int) ScanPageLoaded(int flags, UINT32* state) = 0;        // slot 3
    ORV_METHOD(int) ScanCancel(int flags) = 0;                           // slot 4
    ORV_METHOD(int) ScanStop(int flags) = 0;                             // slot 5
    ORV_METHOD(int) ScanBatchStart(int flags) = 0;                       // slot 6
    ORV_METHOD(int) ScanForwardTags(int flags) = 0;                      // slot 7
    ORV_METHOD(int) ScanPageStart(int flags) = 0;                        // slot 8
    ORV_METHOD(int) ScanReadData(IOrvDataStream* stream, int flags) = 0; // slot 9
    ORV_METHOD(int) ScanPageFinish(int flags) = 0;                       // slot 10
    ORV_METHOD(int) ScanBatchFinish(int flags) = 0;                      // slot 11
    ORV_METHOD(int) ScanPageToAppFinish(int flags) = 0;                  // slot 12
};

// Device removal and return (feeder control, flatbed control, flatbed wrapper).
struct IOrvDeviceChange : IUnknown {
    ORV_METHOD(int) Arrival(IUnknown* driverAdapter) = 0;  // slot 3
    ORV_METHOD(int) Remove() = 0;                          // slot 4
};

// The flatbed control object of Glassbed.dll (and the core's wrapper of it).
struct IOrvGlassbed : IUnknown {
    ORV_METHOD(int) Init(IUnknown* driverAdapter) = 0;          // slot 3
    ORV_METHOD(void) UnInit() = 0;                              // slot 4
    ORV_METHOD(int) DrvSend(WORD msg, LONG p1, LONG p2) = 0;    // slot 5
    ORV_METHOD(void) GetInfo(ORVDEVICEINFO* info) = 0;          // slot 6
};

// The feeder control object of Hopper.dll.
struct IOrvHopper : IUnknown {
    ORV_METHOD(int) Init(IUnknown* driverAdapter) = 0;          // slot 3
    ORV_METHOD(void) UnInit() = 0;                              // slot 4
    ORV_METHOD(int) DrvSend(WORD msg, LONG p1, LONG p2) = 0;    // slot 5
    ORV_METHOD(void) GetInfo(ORVDEVICEINFO* info) = 0;          // slot 6
};

using CreateGlassbedFn = HRESULT(ORV_STDCALL*)(IOrvGlassbed** out);
using CreateHopperFn = HRESULT(ORV_STDCALL*)(IOrvHopper** out);

#pragma pack(push, 1)
// The show request of IOrvUICtrl::ShowUI (48 bytes, every field 32-bit).
struct ORVUISHOWPARAM {
    UINT32 size;                 // 48
    UINT32 dialog_window;        // the UI stores a modeless dialog's window here
    UINT32 modal;                // 1 modal, 0 modeless
    UINT32 setup_only;
    UINT32 options;
    int(ORV_STDCALL* on_ok)(void* user_data, ORVUISHOWPARAM* block);
    int(ORV_STDCALL* on_cancel)(void* user_data, ORVUISHOWPARAM* block);
    void* user_data;             // the core object
    int(ORV_STDCALL* callback_version)();
    UINT32 parent;               // parent window
    UINT32 ui_flags;
    UINT32 dialog_kind;          // 0 main settings dialog, 1 the More dialog
};
#pragma pack(pop)
ORV_CHECK_SIZE(ORVUISHOWPARAM, 48);
ORV_CHECK_OFFSET(ORVUISHOWPARAM, on_ok, 20);
ORV_CHECK_OFFSET(ORVUISHOWPARAM, parent, 36);
ORV_CHECK_OFFSET(ORVUISHOWPARAM, dialog_kind, 44);

// The settings UI object of the settings UI library.
struct IOrvUICtrl : IUnknown {
    ORV_METHOD(int) Init(IOrvSDKDriverC2* driver) = 0;      // slot 3
    ORV_METHOD(void) UnInit() = 0;                          // slot 4
    ORV_METHOD(int) ShowUI(ORVUISHOWPARAM* block) = 0;      // slot 5
};

struct IOrvUICtrlEx : IOrvUICtrl {
    ORV_METHOD(int) ShowAreaUI(HWND parent, LONG flags) = 0;  // slot 6
};

struct IOrvUICtrlInformation : IUnknown {
    ORV_METHOD(BOOL) IsSetupOnly() = 0;  // slot 3
    // slot 4: the stored show block over *out, at most out->size bytes (and
    // never more than the block's 48); -4408 for a null pointer.
    ORV_METHOD(int) GetInformation(ORVUISHOWPARAM* out) = 0;
};

using CreateUICtrlFn = HRESULT(ORV_STDCALL*)(IOrvUICtrl** out);

// The panel scan control, clipboard entry CLP_ID_PANELCTRL of the driver adapter.
struct IOrvPanelScanCtrl : IUnknown {
    ORV_METHOD(BOOL) IsPanelScan(int mode) = 0;          // slot 3
    ORV_METHOD(int) Wait(int mode, BYTE* loaded) = 0;    // slot 4
    ORV_METHOD(void) ResetPanel() = 0;                   // slot 5
};

// Offered by a driver module that lets the core clear the kit's area paint call-back.
struct IOrvAreaPaint : IUnknown {
    ORV_METHOD(void) SetPaintCallback(void* a, void* b, void* c) = 0;  // slot 3
};

// Value lists handed to the driver module's tag classes (no identifier).
struct IEnumLong : IUnknown {
    ORV_METHOD(int) GetCount() = 0;
    ORV_METHOD(LONG) GetAt(int index, BYTE* isCurrent) = 0;
};

struct IEnumPageSize : IUnknown {
    ORV_METHOD(int) GetCount() = 0;
    ORV_METHOD(const char*) GetName(int index, BYTE* isCurrent) = 0;
    ORV_METHOD(LONG) GetWidth(int index) = 0;
    ORV_METHOD(LONG) GetLength(int index) = 0;
};

// The core's main interface, called by the ISIS driver module.
struct IISISCore : IUnknown {
    ORV_METHOD(int) HandleMessage(WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next) = 0;  // 3
    ORV_METHOD(BOOL) MatchSTI(const char* name) = 0;                                           // 4
    ORV_METHOD(int) NewDriver(IOrvPxnDriver* driver, IOrvDriverBaseCallBack* cb) = 0;          // 5
    ORV_METHOD(int) StartDriver(IOrvDriverBaseCallBack* cb) = 0;                               // 6
    ORV_METHOD(int) EndDriver(IOrvDriverBaseCallBack* cb) = 0;                                 // 7
    ORV_METHOD(int) ScanReadPanel() = 0;                                                       // 8
    ORV_METHOD(BOOL) ScanIsMe(const char* name) = 0;                                           // 9
    ORV_METHOD(BOOL) ScanIsADFAvailable(int value) = 0;                                        // 10
    ORV_METHOD(void) AdjustCapability(DWORD id, LONG* value) = 0;                              // 11
    ORV_METHOD(const char*) GetEmptyString() = 0;                                              // 12
    ORV_METHOD(BOOL) IsFlatbedProfile() = 0;                                                   // 13
    ORV_METHOD(int) GetScannerInformationObject(IOrvScannerInformation** out) = 0;             // 14
};

using CreateISISCoreFn = HRESULT(ORV_STDCALL*)(IISISCore** out);

// The core's dialog hooks, called by the driver module's exported dialog hooks.
struct IOrvUIHook : IUnknown {
    ORV_METHOD(LONG) AreaDialog_start(HWND dialog) = 0;           // 3
    ORV_METHOD(LONG) AreaDialog_ok(HWND dialog) = 0;              // 4
    ORV_METHOD(LONG) AreaDialog_cancel(HWND dialog) = 0;          // 5
    ORV_METHOD(LONG) Reserved6(HWND dialog) = 0;                  // 6: 0
    ORV_METHOD(LONG) Reserved7(HWND dialog) = 0;                  // 7: 0
    ORV_METHOD(LONG) Reserved8(HWND dialog) = 0;                  // 8: TRUE
    ORV_METHOD(LONG) Reserved9(HWND dialog) = 0;                  // 9: TRUE
    ORV_METHOD(LONG) AreaDialog_help(HWND window) = 0;            // 10
    ORV_METHOD(LONG) PageSizeDialog_start(HWND dialog) = 0;       // 11
    ORV_METHOD(LONG) PageSizeDialog_ok(HWND dialog) = 0;          // 12
    ORV_METHOD(LONG) PageSizeDialog_cancel(HWND dialog) = 0;      // 13
    ORV_METHOD(LONG) AboutDialog(HWND dialog) = 0;                // 14
    ORV_METHOD(LONG) AboutDialog_end(HWND dialog, BOOL ok) = 0;   // 15
    ORV_METHOD(LONG) OrvInfoShowDialog(HWND window) = 0;          // 16
    ORV_METHOD(LONG) Reserved17(HWND dialog) = 0;                 // 17: 0
    ORV_METHOD(LONG) ConfigureDialog_start(HWND dialog) = 0;      // 18
    ORV_METHOD(LONG) ConfigureDialog_ok(HWND dialog) = 0;         // 19
    ORV_METHOD(LONG) ConfigureDialog_cancel(HWND dialog) = 0;     // 20
};

// The core's choice lists for the driver module's tag classes.
struct IOrvTagHook : IUnknown {
    ORV_METHOD(int) GetPageSizeEnum(IEnumPageSize** out) = 0;        // 3
    ORV_METHOD(LONG) AdjustFeederValue(LONG value) = 0;              // 4
    ORV_METHOD(int) Unsupported5(void* out) = 0;                     // 5: -4400
    ORV_METHOD(int) GetPageSizeEnum2(IEnumPageSize** out) = 0;       // 6
    ORV_METHOD(int) GetDocumentPlaceList(IEnumLong** out) = 0;       // 7
    ORV_METHOD(int) GetPageSizeList(IEnumPageSize** out) = 0;        // 8
    ORV_METHOD(int) GetScanAheadList(IEnumLong** out) = 0;           // 9
    ORV_METHOD(int) GetXResolutionEnum(IEnumLong** out) = 0;         // 10
    ORV_METHOD(int) Unsupported11(void* out) = 0;                    // 11: -4400
};

// Exports of magpie.dll besides CreateISISCore.
using GetCurrentCapabilityFn = LONG_PTR(ORV_STDCALL*)();
using SetCurrentCapabilityFn = LONG_PTR(ORV_STDCALL*)(LONG_PTR value);

// The exclusion mutex that marks the unit as in use (driver instances, service tool).
constexpr const char* kExclusionMutexName = "Global\\ORV_SVC_MUTEX_PLT470";

}  // namespace orv
