// The driver adapter contract: what the ISIS core hands to the device objects
// (flatbed control, feeder control), the settings dialogs and the image
// pipeline so that they reach the ISIS driver module without seeing it.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "orv/Abi.h"

namespace orv {

// {A851275F-1594-430E-B6EE-575AB57694D4}
inline constexpr IID IID_IOrvSDKDriverC = {
    0xA851275F, 0x1594, 0x430E, {0xB6, 0xEE, 0x57, 0x5A, 0xB5, 0x76, 0x94, 0xD4}};
// {34134082-44AD-4D90-B4E7-E8A8A3A63D74}
inline constexpr IID IID_IOrvSDKDriverC2 = {
    0x34134082, 0x44AD, 0x4D90, {0xB4, 0xE7, 0xE8, 0xA8, 0xA3, 0xA6, 0x3D, 0x74}};
// {BE7168BD-2146-4EA0-AD62-4DA82C5AC846}
inline constexpr IID IID_IOrvCommonInformation = {
    0xBE7168BD, 0x2146, 0x4EA0, {0xAD, 0x62, 0x4D, 0xA8, 0x2C, 0x5A, 0xC8, 0x46}};
// {1D2020EB-0FCD-4958-C34F-4D9892454AC2}
inline constexpr IID IID_IOrvClipBoard = {
    0x1D2020EB, 0x0FCD, 0x4958, {0xC3, 0x4F, 0x4D, 0x98, 0x92, 0x45, 0x4A, 0xC2}};

// Second argument of PutBuffer: how the third argument is to be read.
enum OrvPutBufferKind : WORD {
    ORV_PUT_LONG = 0,             // the value itself is the LONG
    ORV_PUT_RATIONAL = 1,         // points to {numerator, denominator}
    ORV_PUT_ASCII = 2,            // points to a zero-terminated text
    ORV_PUT_BARDATAREADY = 3,     // no value
    ORV_PUT_ENDORSER_START = 4,   // no value
    ORV_PUT_ENDORSER_READY = 5,   // no value
};

// Clipboard entries shared between the core and the device objects.
constexpr int CLP_ID_PANELCTRL = 0;  // the panel scan control

struct IOrvSDKDriverC : IUnknown {
    // slot 3: one tag value or notification into the kit's scan queue
    ORV_METHOD(int) PutBuffer(WORD tag, WORD kind, void* value) = 0;
    // slot 4: an ISIS message against the kit's tag store
    ORV_METHOD(int) DrvSend(WORD msg, LONG p1, LONG p2) = 0;
    // slot 5: an ISIS message to the feeder
    ORV_METHOD(int) DrvSendFeeder(WORD msg, LONG p1, LONG p2) = 0;
    // slot 6: an ISIS message for the flatbed (its settings live in the kit)
    ORV_METHOD(int) DrvSendFlatbed(WORD msg, LONG p1, LONG p2) = 0;
    // slots 7 to 9: the kit's flags
    ORV_METHOD(BOOL) IsCancelRequested() = 0;
    ORV_METHOD(BOOL) IsStopRequested() = 0;
    ORV_METHOD(BOOL) IsBatchActive() = 0;
};

struct IOrvSDKDriverC2 : IOrvSDKDriverC {
    // slots 10 and 11: reserved, answer 0
    ORV_METHOD(int) Reserved10(LONG a, LONG b) = 0;
    ORV_METHOD(int) Reserved11(LONG a) = 0;
};

struct IOrvCommonInformation : IUnknown {
    ORV_METHOD(BOOL) IsSimulationMode() = 0;                       // slot 3
    ORV_METHOD(BOOL) IsWriteLog() = 0;                             // slot 4
    ORV_METHOD(void) SetWriteLog(BOOL on) = 0;                     // slot 5
    ORV_METHOD(const char*) GetDriverProfileName(char* buffer, int size) = 0;  // slot 6
    ORV_METHOD(int) GetDriverProfileInt(const char* key, int def) = 0;         // slot 7
    ORV_METHOD(int) GetDriverProfileString(const char* key, const char* def,   // slot 8
                                           char* buffer, int size) = 0;
    ORV_METHOD(int) WriteDriverProfileString(const char* key, const char* value) = 0;  // slot 9
    // slot 10: translates "text~SECTION" in place, at most size bytes
    ORV_METHOD(char*) TranslateText(char* buffer, int size) = 0;
    // slot 11: see OrvInfoString; the text belongs to the callee
    ORV_METHOD(const char*) GetInformationString(int n) = 0;
    // slot 12: see OrvInfoLong
    ORV_METHOD(LONG) GetInformationLong(int n) = 0;
};

// Numbers of GetInformationString.
enum OrvInfoString : int {
    ORV_INFO_STI_DEVICE_NAME = 0,
    ORV_INFO_FEEDER_DRIVER_NAME = 1,
    ORV_INFO_FEEDER_SCANNER_NAME = 2,
    ORV_INFO_HELP_FILE_NAME = 3,
    ORV_INFO_NAME_WITH_FLATBED = 4,
    ORV_INFO_FULL_NAME = 5,
};

// Numbers of GetInformationLong.
enum OrvInfoLong : int {
    ORV_INFO_HELP_MODULE = 1,
    ORV_INFO_LANGUAGE_ID = 2,
    ORV_INFO_FEEDER_CONNECTED = 3,
};

struct IOrvClipBoard : IUnknown {
    // slot 3: the entry with an added reference; null and -4514 when empty
    ORV_METHOD(int) get_from_clipboad(int id, IUnknown** out) = 0;
    // slot 4: replaces the entry (null empties it)
    ORV_METHOD(int) set_to_clipboad(int id, IUnknown* value) = 0;
};

}  // namespace orv
