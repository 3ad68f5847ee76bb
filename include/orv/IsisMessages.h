// ISIS driver messages, the driver handle and the entry every ISIS driver
// module and mini driver exports; shared by the ISIS runtime, the driver kit,
// the ISIS core, the feeder control and the ISIS applications of this system.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::isis {

// A message travels as DrvSend(message id, first argument, second argument).
// For tag messages the first argument carries the tag number in its low word
// and the index in its high word; for choice messages the choice index.
constexpr int32_t MakeTagArg(uint16_t tag, uint16_t index = 0) {
    return static_cast<int32_t>((static_cast<uint32_t>(index) << 16) | tag);
}
constexpr uint16_t TagOf(int32_t p1) { return static_cast<uint16_t>(p1 & 0xFFFF); }
constexpr uint16_t IndexOf(int32_t p1) { return static_cast<uint16_t>((static_cast<uint32_t>(p1) >> 16) & 0xFFFF); }

// Choice index selectors in the high word of the first argument.
constexpr uint16_t kChoiceLow = 0xFFFF;   // lower limit of a range
constexpr uint16_t kChoiceHigh = 0xFFFE;  // upper limit of a range (also: limit of a count tag)
constexpr uint16_t kChoiceStep = 0xFFFD;  // step of a range

// Driver string numbers of PIX_DRV_GET_STRING.
constexpr int32_t kStringVersion = -128;    // "Driver Version " followed by the version
constexpr int32_t kStringName = -129;       // the driver's name
constexpr int32_t kStringCopyright = -130;  // the copyright text

// PIX_DRV_STACK answers.
constexpr int32_t kStackNoPage = 1;
constexpr int32_t kStackPageLoaded = 2;

// A negative PIX_DRV_DATA result carries the ISIS code in its high word.
constexpr int32_t DataError(int code) {
    return static_cast<int32_t>(static_cast<uint32_t>(code) << 16);
}
constexpr int DataErrorCode(int32_t result) { return static_cast<int16_t>(static_cast<uint32_t>(result) >> 16); }
// First argument of PIX_DRV_DATA: wait in the high, length in the low word.
constexpr int32_t MakeDataArg(uint16_t length, uint16_t wait) {
    return static_cast<int32_t>((static_cast<uint32_t>(wait) << 16) | length);
}

enum Message : uint16_t {
    PIX_SET_TOOLS = 0x100,
    PIX_DRV_HELPNAME = 0x101,
    PIX_DRV_HELPFUNC = 0x102,
    PIX_DRV_LOADED = 0x103,
    PIX_DRV_PERMS = 0x104,
    PIX_DRV_SETNEXT = 0x110,
    PIX_DRV_GETNEXT = 0x112,
    PIX_DRV_SET_DIALOG = 0x120,
    PIX_DRV_ABOUT = 0x121,
    PIX_DRV_CONFIGURE = 0x122,
    PIX_DRV_SET_MORE = 0x123,
    PIX_DRV_AREA_DIALOG = 0x124,
    PIX_DRV_EXTENDED_DIALOG = 0x125,
    PIX_DRV_SET_ERROR = 0x200,
    PIX_DRV_SET_HERROR = 0x210,
    PIX_DRV_GET_STRING = 0x220,
    PIX_DRV_GETINST = 0x221,
    PIX_DRV_SETINST = 0x222,
    PIX_DRV_SETHINST = 0x223,
    PIX_DRV_TOOLS = 0x224,

    PIX_TAG_GET_LONG = 0x310,
    PIX_TAG_GET_RATIONAL = 0x311,
    PIX_TAG_GET_ASCII = 0x312,
    PIX_TAG_GET_LENGTH = 0x314,
    PIX_TAG_GET_TWAININFO = 0x315,
    PIX_TAG_SET_ASCII = 0x320,
    PIX_TAG_SET_LONG = 0x321,
    PIX_TAG_SET_RATIONAL = 0x322,
    PIX_TAG_SET_LENGTH = 0x323,
    PIX_TAG_GET_LONG_DEF = 0x330,
    PIX_TAG_GET_RATIONAL_DEF = 0x331,
    PIX_TAG_GET_ASCII_DEF = 0x332,
    PIX_TAG_GET_LENGTH_DEF = 0x333,
    PIX_TAG_SET_DEFAULT = 0x340,
    PIX_TAG_GET_FLAGS = 0x341,
    PIX_TAG_GET_TYPE = 0x342,
    PIX_TAG_SAVE_VALUE = 0x343,
    PIX_TAG_FLUSH_VALUE = 0x344,
    PIX_TAG_RESTORE_VALUE = 0x345,
    PIX_TAG_SAVE_FILE = 0x346,
    PIX_TAG_RESTORE_FILE = 0x347,
    PIX_TAG_SAVE_FILEEX = 0x348,
    PIX_TAG_RESTORE_FILEEX = 0x349,
    PIX_TAG_SET_AFFECTCOUNT = 0x360,
    PIX_TAG_SET_AFFECT = 0x361,
    PIX_TAG_GET_AFFECTCOUNT = 0x362,
    PIX_TAG_GET_AFFECT = 0x363,

    PIX_CHOICE_GET_COUNT = 0x410,
    PIX_CHOICE_GET_LONG = 0x411,
    PIX_CHOICE_GET_RATIONAL = 0x412,
    PIX_CHOICE_GET_ASCII = 0x413,
    PIX_CHOICE_GET_ASCII_LEN = 0x414,
    PIX_CHOICE_GET_FLAGS = 0x415,
    PIX_CHOICE_SET_LONG = 0x420,
    PIX_CHOICE_SET_RATIONAL = 0x421,
    PIX_CHOICE_SET_ASCII = 0x422,

    PIX_DRV_EXTRADRIVER = 0x499,
    PIX_DRV_EXTRASTACK = 0x500,
    PIX_DRV_EXTRAPAGE = 0x501,
    PIX_DRV_EXTRAZONE = 0x502,
    PIX_DRV_NDRIVER = 0x510,
    PIX_DRV_NSTACK = 0x511,
    PIX_DRV_NPAGE = 0x512,
    PIX_DRV_NZONE = 0x513,
    PIX_DRV_SDRIVER = 0x520,
    PIX_DRV_SSTACK = 0x521,
    PIX_DRV_SPAGE = 0x522,
    PIX_DRV_SZONE = 0x523,
    PIX_DRV_EDRIVER = 0x530,
    PIX_DRV_ESTACK = 0x531,
    PIX_DRV_EPAGE = 0x532,
    PIX_DRV_EZONE = 0x533,
    PIX_DRV_NEXTPAGE = 0x534,

    PIX_DRV_NDATA = 0x600,
    PIX_DRV_SDATA = 0x601,
    PIX_DRV_DATA = 0x602,
    PIX_DRV_FORWARD = 0x603,
    PIX_DRV_STACK = 0x604,
    PIX_DRV_STRIP = 0x605,
    PIX_DRV_SCANAHEADCLEAR = 0x606,
    PIX_DRV_SENDGAMMA = 0x607,
    PIX_DRV_SENDDITHER = 0x608,
    PIX_DRV_READGAMMAFILE = 0x609,
    PIX_DRV_READDITHERFILE = 0x60A,
    PIX_DRV_GETREGIONS = 0x60B,
    PIX_DRV_SENDPARAMS = 0x60C,
    PIX_DRV_READPARAMS = 0x60D,
    PIX_DRV_BARDATAREADY = 0x631,
    PIX_DRV_REWIND = 0x645,
    PIX_DRV_GETCARTRIDGE = 0x648,
    PIX_DRV_SETCARTRIDGE = 0x649,
    PIX_DRV_CALIBRATETHICKNESS = 0x652,
    PIX_DRV_SENDPERMANENT = 0x1000,

    // Private: the scanning side changed; the driver module drops its cached
    // side-dependent choice lists.
    PXN_MSG_RESET_SIDE_LISTS = 0xFFFF,
};

// Second argument bits of PIX_DRV_SET_DIALOG.
constexpr uint32_t PIX_DRV_SET_DIALOG_BIN = 0x01;
constexpr uint32_t PIX_DRV_SET_DIALOG_AREA = 0x02;
constexpr uint32_t PIX_DRV_SET_DIALOG_RETURN = 0x04;
constexpr uint32_t PIX_DRV_SET_DIALOG_AREAPREVIEW = 0x08;
constexpr uint32_t PIX_DRV_SET_DIALOG_STDFMTS = 0x10;
constexpr uint32_t PIX_DRV_SET_DIALOG_NOSAVE = 0x20;
constexpr uint32_t PIX_DRV_SET_DIALOG_PALETTE = 0x40;
// Second argument of PIX_DRV_SET_MORE asking the host driver for its own dialog.
constexpr uint32_t kSetMoreHostDialog = 0x80000000u;

// The entry of a driver module (PixMain) or mini driver: called with the data
// word of the driver's handle, the message and its two arguments.
using PixEntryFn = int32_t(ORV_STDCALL*)(uint32_t data, uint32_t message, int32_t p1, int32_t p2);

// A driver handle: 16 bytes. The runtime fills it at load; a driver fills the
// stack, page and zone handles it hands out with its own entry and data word.
#pragma pack(push, 1)
struct PixDrvHandle {
    PixEntryFn entry;  // word 0 ("lpCode")
    uint32_t module;   // word 1 ("hModule"): the module instance
    uint32_t data;     // word 2 ("hData"): passed back as the entry's first argument
    uint32_t help;     // word 3 ("hHelp")
};
#pragma pack(pop)
ORV_CHECK_SIZE(PixDrvHandle, 16);
ORV_CHECK_OFFSET(PixDrvHandle, data, 8);

// What the data word of a loaded driver's handle points to; the runtime owns
// it from PixDrvLoad to PixDrvUnload. The driver kit keeps its driver object
// in it (at PIX_DRV_NDRIVER) and the runtime's default handler keeps the
// driver linked behind this one (PIX_DRV_SETNEXT).
#pragma pack(push, 4)
struct PixDrvData {
    uint32_t size;          // sizeof(PixDrvData)
    void* driver;           // the driver kit's driver object; null until PIX_DRV_NDRIVER
    PixDrvHandle next;      // the next driver of the chain; entry null when none
    uint16_t driverId;      // the runtime's identifier of this driver instance
    uint8_t initialized;    // the runtime sent PIX_DRV_NDRIVER successfully
    uint8_t loadedByName;   // the runtime loaded the module and frees it at unload
    int32_t runtimeValue;   // read through qd1.dll ordinal 144; 0 until set
    uint32_t module;        // module instance of the driver
    PixEntryFn entry;       // the driver's entry
    char name[64];          // the driver's name without extension
};
#pragma pack(pop)
ORV_CHECK_SIZE(PixDrvData, 104);

// PIX_TAG_SAVE_FILEEX and PIX_TAG_RESTORE_FILEEX: the first argument is a
// profile writer or reader with the signature of the system's profile string
// functions (null: the system's own), the second the file. The driver names
// its own section; a writer may store under a section of its choice.
using ProfileWriterFn = int32_t(ORV_STDCALL*)(const char* section, const char* key, const char* value, const char* file);
using ProfileReaderFn = uint32_t(ORV_STDCALL*)(const char* section, const char* key, const char* defaultValue,
                                               char* buffer, uint32_t size, const char* file);

// PixDrvLoad's last argument: what the second argument names.
constexpr int32_t kLoadByName = 0;   // a driver name without extension ("<name>.pxn")
constexpr int32_t kLoadByEntry = 1;  // an entry point inside an already loaded module

}  // namespace orv::isis

// Entry points of the ISIS runtime, bound by ordinal.
namespace orv::isis::runtime {

constexpr const char* kDefaultLibrary = "pixdfltn.dll";
constexpr const char* kKitRuntimeLibrary = "qd1.dll";
constexpr const char* kLocaleLibrary = "pixlocn.dll";
constexpr const char* kTwainBridgeLibrary = "twpix32.dll";

constexpr int kOrdDefaultHandler = 23;
constexpr int kOrdLoad = 29;
constexpr int kOrdUnload = 30;
constexpr int kOrdInitialize = 70;

constexpr int kOrdRuntimeValue = 144;
constexpr int kOrdSetLanguage = 260;
constexpr int kOrdGetLanguage = 261;
constexpr int kOrdLocalizeLength = 264;
constexpr int kOrdLocalizeText = 267;

// pixdfltn.dll
using PixDrvLoadFn = int32_t(ORV_STDCALL*)(void* reserved, const void* nameOrEntry, PixDrvHandle* handle, int32_t byEntry);
using PixDrvInitializeFn = int32_t(ORV_STDCALL*)(PixDrvHandle* handle, void* reserved, int32_t flags);
using PixDrvUnloadFn = int32_t(ORV_STDCALL*)(PixDrvHandle* handle);
using PixDefaultHandlerFn = PixEntryFn;

// qd1.dll
using PixDrvLoadAllowAllFn = int32_t(ORV_STDCALL*)();
// Ordinal 144: the value the runtime keeps for a driver's runtime handle
// (the data word); 0 on success with *value set, else an ISIS code.
using RuntimeValueFn = int32_t(ORV_STDCALL*)(uint32_t data, int32_t* value);
using SetLanguageFn = int32_t(ORV_STDCALL*)(uint16_t language);
using GetLanguageFn = uint16_t(ORV_STDCALL*)();
// Ordinal 264: length in wide characters of the translation of text, 0 when
// there is none. Ordinal 267: copies the translation (at most size wide
// characters with the terminator); 0 or an ISIS code.
using LocalizeLengthFn = int32_t(ORV_STDCALL*)(const char* text);
using LocalizeTextFn = int32_t(ORV_STDCALL*)(const char* text, wchar_t* out, int32_t size);

constexpr uint16_t kLanguageEnglish = 1033;
constexpr int32_t kRuntimeValueInvalidA = 0x7FFF;
constexpr int32_t kRuntimeValueInvalidB = 0x7FFE;

}  // namespace orv::isis::runtime
