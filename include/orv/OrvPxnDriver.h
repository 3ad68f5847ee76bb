// The ISIS driver module's call-back object as the ISIS core sees it: the
// kit's scan queue and tag store (IOrvPxnDriver), its texts and profile
// (IOrvPxnServices) and its STI device (IOrvPxnSti). All three interfaces live
// on one object owned by the driver module; AddRef and Release count nothing.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "orv/Abi.h"

namespace orv {

// {C40C3E2B-4EDA-4BE6-A3D6-67983CE47F48}
inline constexpr IID IID_IOrvPxnDriver = {
    0xC40C3E2B, 0x4EDA, 0x4BE6, {0xA3, 0xD6, 0x67, 0x98, 0x3C, 0xE4, 0x7F, 0x48}};
// {9B8CB5AD-2227-4DF5-B1DB-6B368DD41C55}
inline constexpr IID IID_IOrvPxnServices = {
    0x9B8CB5AD, 0x2227, 0x4DF5, {0xB1, 0xDB, 0x6B, 0x36, 0x8D, 0xD4, 0x1C, 0x55}};
// {DA4236F4-B70F-438F-AA2F-AED31CF1141C}
inline constexpr IID IID_IOrvPxnSti = {
    0xDA4236F4, 0xB70F, 0x438F, {0xAA, 0x2F, 0xAE, 0xD3, 0x1C, 0xF1, 0x14, 0x1C}};

struct IOrvPxnDriver : IUnknown {
    // slot 3: kind as in OrvPutBufferKind (orv/OrvSDKDriver.h)
    ORV_METHOD(int) PutBuffer(WORD tag, WORD kind, void* value) = 0;
    // slot 4: an ISIS tag, choice or dialog message inside the kit
    ORV_METHOD(int) DrvSend(WORD msg, LONG p1, LONG p2) = 0;
    ORV_METHOD(BYTE) IsCancelRequested() = 0;                 // slot 5
    ORV_METHOD(BYTE) IsStopRequested() = 0;                   // slot 6
    ORV_METHOD(BYTE) IsBatchActive() = 0;                     // slot 7
    // slot 8: *out (when not null) receives the kit's scan queue, a
    // kit::SDKMaxByteQueueC* (orv/IsisKitLayout.h); TRUE when it is empty
    ORV_METHOD(BYTE) GetScanQueue(void** out) = 0;
    ORV_METHOD(LONG) GetCapabilityValue(DWORD id) = 0;        // slot 9
    ORV_METHOD(BYTE) Reserved10() = 0;                        // slot 10: FALSE
    ORV_METHOD(BYTE) Reserved11() = 0;                        // slot 11: FALSE
    ORV_METHOD(void) Destroy() = 0;                           // slot 12: the deleting destructor
};

struct IOrvPxnServices : IUnknown {
    ORV_METHOD(char*) TranslateText(char* text, int size) = 0;           // slot 3
    ORV_METHOD(BYTE) IsSimulationMode() = 0;                             // slot 4
    ORV_METHOD(BYTE) GetDriverString(int index, char* buffer) = 0;       // slot 5
    ORV_METHOD(const char*) GetProfileSection() = 0;                     // slot 6
    ORV_METHOD(const char*) GetHelpFileName() = 0;                       // slot 7
    ORV_METHOD(HMODULE) GetHelpModule() = 0;                             // slot 8
    ORV_METHOD(WORD) GetDriverId() = 0;                                  // slot 9
    ORV_METHOD(const char*) GetProfileFileName() = 0;                    // slot 10
    ORV_METHOD(const char*) GetCommonProfileFileName() = 0;              // slot 11
    ORV_METHOD(WORD) GetLanguageId() = 0;                                // slot 12
    ORV_METHOD(int) SetLanguageId(WORD language) = 0;                    // slot 13
    ORV_METHOD(const char*) GetDriverProfileName(char* buffer, int size) = 0;  // slot 14
    ORV_METHOD(int) GetDriverProfileInt(const char* key, int def) = 0;         // slot 15
    ORV_METHOD(int) GetDriverProfileString(const char* key, const char* def,   // slot 16
                                           char* buffer, int size) = 0;
    ORV_METHOD(int) WriteDriverProfileString(const char* key, const char* value) = 0;  // slot 17
    ORV_METHOD(BYTE) CheckRuntimeValue() = 0;                            // slot 18
    ORV_METHOD(void) ClearTagMarks(WORD mark) = 0;                       // slot 19
};

// Driver strings of GetDriverString / PIX_DRV_GET_STRING.
constexpr int kDriverStringVersion = -128;
constexpr int kDriverStringName = -129;

// SendCustom code that copies the kit's STI device name into a 64-byte buffer.
constexpr DWORD kStiEscapeDeviceName = 0x8003;
constexpr int kStiDeviceNameBytes = 64;

struct IOrvPxnSti : IUnknown {
    ORV_METHOD(int) InitSTI(const char* name) = 0;                                   // slot 3
    ORV_METHOD(void) UninitSTI() = 0;                                                // slot 4
    ORV_METHOD(int) LockDevice(DWORD timeoutMs) = 0;                                 // slot 5
    ORV_METHOD(void) UnlockDevice() = 0;                                             // slot 6
    ORV_METHOD(int) SendCustom(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5) = 0;  // slot 7
    ORV_METHOD(int) ExecOut(void* command, void* data, DWORD length) = 0;            // slot 8
    ORV_METHOD(int) ExecIn(void* command, void* data, DWORD length) = 0;             // slot 9
    ORV_METHOD(int) ExecNoData(void* command, DWORD argument) = 0;                   // slot 10
    ORV_METHOD(int) GetSenseData(void* buffer, DWORD length) = 0;                    // slot 11
    ORV_METHOD(DWORD) GetSenseInformation() = 0;                                     // slot 12
};

}  // namespace orv
