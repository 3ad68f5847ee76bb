// The TWAIN interface (protocol 2.x) as the data source wrapper, the bridge
// source, the data source manager and the TWAIN application of this system
// speak it: structures, triplet codes, capability ids and the constants of their
// values, written from the public TWAIN standard.
//
// Records are packed to 2, as TWAIN lays them out on 32-bit Windows. Handles
// and addresses inside records are 32-bit integer fields (TW_HANDLE, TW_MEMREF),
// so every size and offset below also holds in a native 64-bit build of a
// portable core; code on the 32-bit target turns them into pointers with
// TwPtr / TwAddr. The entry points take real pointers.
//
// The names are the standard's own and live in the global namespace, as the
// Win32 names do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/Abi.h"

// ---------------------------------------------------------------------------
// Basic types
using TW_INT8 = int8_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_UINT8 = uint8_t;
using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_HANDLE = uint32_t;   // a global memory handle, as a 32-bit field
using TW_MEMREF = uint32_t;   // an address, as a 32-bit field
using TW_UINTPTR = uint32_t;  // an item that may hold an address (TW_INFO::Item)

using TW_STR32 = char[34];
using TW_STR64 = char[66];
using TW_STR128 = char[130];
using TW_STR255 = char[256];
using TW_STR1024 = char[1026];
using TW_UNI512 = uint16_t[512];

// An address field as a pointer and back (the 32-bit target only gives them
// meaning).
inline void* TwPtr(uint32_t field) { return reinterpret_cast<void*>(static_cast<uintptr_t>(field)); }
// The cast keeps the low 32 bits, so the round trip through TwPtr gives the same pointer back only
// when the address lies below 4 GiB. A 64-bit build must not store its own pointers in a record
// this way.
inline uint32_t TwAddr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

#pragma pack(push, 2)

// A signed 16.16 fixed-point number worth Whole + Frac / 65536. Frac always counts upward from
// Whole, also below zero, so -0.5 is held as Whole -1 and Frac 32768, not as Whole 0 with a
// negative fraction.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

// Holds four edges, not an origin with a size: the width is Right - Left and the height Bottom -
// Top. The numbers are in whatever ICAP_UNITS is current, so a frame means nothing without that
// setting.
struct TW_FRAME {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
};

// Embedded whole in TW_IDENTITY, where its 42 bytes (four 16-bit fields and 34 characters) decide
// every later offset. Changing its length would move ProtocolMajor away from 46.
struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// Who is calling or being called; the entry points take it as origin and destination. The manager
// assigns Id when an application or source is opened, and later calls must present that same
// value. The three strings are fixed 34-byte arrays stored in place, which brings the record to 54
// + 3 x 34 = 156 bytes.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    // Carries DG_ bits in the low half and DF_ bits in the high half. It falls at offset 50, which
    // is not a multiple of 4; under natural alignment it would slide to 52 and the names after it
    // would be misread.
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

// Containers
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    // One of the TWON_ container codes. It must be read before hContainer is interpreted, because
    // the block itself starts with an item type and does not say which container it is.
    TW_UINT16 ConType;
    // A global memory handle, not an address: the block has to be locked before reading and
    // unlocked afterwards. By the standard the application frees the container after a get as well
    // as after a set.
    TW_HANDLE hContainer;
};

// Item is declared as 4 bytes, but strings and frames are stored in place from offset 2 and run
// past the end of the struct. A TWTY_STR32 value needs a block of 2 + 34 = 36 bytes, so sizeof is
// right only for items of up to 4 bytes.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

// Stands for MinValue, MinValue + StepSize and so on up to MaxValue. The five values are raw
// 32-bit patterns to be read through ItemType. As TWTY_FIX32, 1.5 is Whole 1 and Frac 0x8000,
// which reads as 0x80000001 on a little-endian machine, so comparing or adding the raw integers
// gives nonsense.
struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};

// A header followed by NumItems packed items; ItemList[1] just marks where they begin. The block
// takes 6 + NumItems x item size bytes, for example 12 for three TWTY_UINT16 items. sizeof gives
// 8, because the 7 declared bytes are padded to an even length, so it must not be used to size a
// block.
struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT8 ItemList[1];
};

// Laid out like TW_ARRAY but with two more header fields, so the items start at 14. A block of
// four TWTY_FIX32 items takes 14 + 4 x 4 = 30 bytes.
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // A zero-based position in ItemList, not the value itself; it has to be below NumItems before
    // it is used to reach an item. DefaultIndex follows the same rule.
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    TW_UINT8 ItemList[1];
};

// Image transfer
struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    // The standard lets a source report -1 for a dimension it does not know before the transfer,
    // which ICAP_UNDEFINEDIMAGESIZE governs. A reader must not size a buffer from width or length
    // without checking for that.
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    // Eight slots are always present, and the first SamplesPerPixel of them count. A 24-bit RGB
    // page has 3 samples with 8, 8, 8 here and 24 in BitsPerPixel. The fixed 16 bytes are what
    // place PixelType at 38.
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber;
    TW_UINT32 PageNumber;
    TW_UINT32 FrameNumber;
};

// Flags joins one owner bit (TWMF_APPOWNS, TWMF_DSMOWNS or TWMF_DSOWNS) with one form bit
// (TWMF_POINTER or TWMF_HANDLE). A buffer the application owns and passes by address has 0x0001 |
// 0x0008 = 0x0009. The owner is the side that releases the memory.
struct TW_MEMORY {
    TW_UINT32 Flags;   // TWMF_
    TW_UINT32 Length;
    TW_MEMREF TheMem;  // an address (TWMF_POINTER) or a global handle (TWMF_HANDLE)
};

// Describes one strip or tile of a memory transfer. The application supplies Memory, and the
// source fills the buffer and the other fields. The six 32-bit fields start at offset 2 after
// Compression, so Memory lands at 2 + 6 x 4 = 26.
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    // The stride of a row including its padding, so it can exceed the bytes that Columns needs.
    // Step through uncompressed rows with this field and not with a figure worked out from the
    // width.
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    // How much of the buffer holds data for this strip. Copy this many bytes and not
    // Memory.Length, which is the buffer's size; the last strip of a page is usually shorter.
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};

// The source's bounds for the transfer buffer. The application allocates a size from MinBufSize to
// MaxBufSize, with Preferred as the source's own choice, and passes it in TW_IMAGEMEMXFER::Memory.
struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};

struct TW_SETUPFILEXFER {
    TW_STR255 FileName;
    TW_UINT16 Format;  // TWFF_
    TW_INT16 VRefNum;
};

struct TW_PENDINGXFERS {
    // The field is unsigned, so the standard's -1, meaning more images of unknown number, reads as
    // 65535. Treat it as "more to come" and not as a count to loop over; 0 ends the transfers.
    TW_UINT16 Count;
    TW_UINT32 EOJ;  // job control; "Reserved" before protocol 1.7
};

// Control
struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    // A window handle, although its type is the one used for memory handles elsewhere in these
    // records. It must not be passed to the memory functions.
    TW_HANDLE hParent;
};

// Explains the last failure and has meaning after a TWRC_FAILURE or TWRC_CHECKSTATUS answer. By
// the standard, asking for it clears the stored condition, so it should be fetched once, right
// after the failing call.
struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Data;
};

struct TW_STATUSUTF8 {
    TW_STATUS Status;
    TW_UINT32 Size;
    TW_HANDLE UTF8string;
};

// The application passes its window messages through this record with MSG_PROCESSEVENT. The return
// code tells whether the source consumed the message, and TWMessage brings back a notice such as
// MSG_XFERREADY, or MSG_NULL when there is none.
struct TW_EVENT {
    TW_MEMREF pEvent;  // the application's MSG
    TW_UINT16 TWMessage;
};

struct TW_CUSTOMDSDATA {
    // The number of valid bytes behind hData. Global memory blocks can be rounded up, so the size
    // of the handle's block is no substitute for it. The content is private to the source, and
    // others store and return it unchanged.
    TW_UINT32 InfoLength;
    TW_HANDLE hData;
};

struct TW_CALLBACK {
    TW_MEMREF CallBackProc;
    TW_UINT32 RefCon;
    TW_INT16 Message;
};

// Differs from TW_CALLBACK in the declared type of RefCon. TW_UINTPTR is 32 bits wide here, so
// both records have the same layout of 4 + 4 + 2 = 10 bytes.
struct TW_CALLBACK2 {
    TW_MEMREF CallBackProc;
    TW_UINTPTR RefCon;
    TW_INT16 Message;
};

// The manager's memory functions that DAT_ENTRYPOINT hands to a source
// (addresses of DSMENTRYPROC and the DSM_MEM* types below).
struct TW_ENTRYPOINT {
    // The size of this record in bytes, 24 for the six 32-bit fields.
    TW_UINT32 Size;
    TW_MEMREF DSM_Entry;
    TW_MEMREF DSM_MemAllocate;
    TW_MEMREF DSM_MemFree;
    TW_MEMREF DSM_MemLock;
    TW_MEMREF DSM_MemUnlock;
};

// The identity comes first, so the address of this record is also the address of a TW_IDENTITY.
// dsPath therefore begins at 156, and the whole takes 156 + 256 = 412 bytes.
struct TW_TWUNKIDENTITY {
    TW_IDENTITY identity;
    TW_STR255 dsPath;
};

struct TW_DEVICEEVENT {
    TW_UINT32 Event;  // TWDE_
    TW_STR255 DeviceName;
    TW_UINT32 BatteryMinutes;
    // Two bytes between 32-bit neighbours: it sits at 264 and pushes PowerSupply to 266. With
    // 4-byte alignment two padding bytes would appear here and shift the rest of the record.
    TW_INT16 BatteryPercentage;
    TW_INT32 PowerSupply;
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_UINT32 FlashUsed2;
    TW_UINT32 AutomaticCapture;
    TW_UINT32 TimeBeforeFirstCapture;
    TW_UINT32 TimeBetweenCaptures;
};

struct TW_FILESYSTEM {
    TW_STR255 InputName;
    TW_STR255 OutputName;
    TW_MEMREF Context;
    TW_INT32 Recursive;  // also Subdirectories
    TW_INT32 FileType;   // TWFY_; also FileSystemType
    TW_UINT32 Size;
    TW_STR32 CreateTimeDate;
    TW_STR32 ModifiedTimeDate;
    TW_UINT32 FreeSpace;
    TW_INT32 NewImageSize;
    TW_UINT32 NumberOfFiles;
    TW_UINT32 NumberOfSnippets;
    TW_UINT32 DeviceGroupMask;
    // Part of the exchanged size: the named fields end at 616, and these 508 bytes bring the
    // record to 1124. A field added before it has to be taken out of this array.
    TW_INT8 Reserved[508];
};

struct TW_PASSTHRU {
    TW_MEMREF pCommand;
    TW_UINT32 CommandBytes;
    TW_INT32 Direction;  // TWDR_
    TW_MEMREF pData;
    // The room or amount offered at pData, while DataBytesXfered reports what was actually moved.
    // After a read, the second number limits what may be used.
    TW_UINT32 DataBytes;
    TW_UINT32 DataBytesXfered;
};

// Image description
struct TW_ELEMENT8 {
    TW_UINT8 Index;
    TW_UINT8 Channel1;
    TW_UINT8 Channel2;
    TW_UINT8 Channel3;
};

// Colors has all 256 entries whatever NumColors says, so the record is always 4 + 256 x 4 = 1028
// bytes; entries from NumColors on carry no colour.
struct TW_PALETTE8 {
    TW_UINT16 NumColors;
    TW_UINT16 PaletteType;  // TWPA_
    TW_ELEMENT8 Colors[256];
};

// The record holds no count. By the standard the number of elements follows from the image's bit
// depth, so an 8-bit page needs 256 elements, or 1024 bytes, where sizeof gives 4.
struct TW_GRAYRESPONSE {
    TW_ELEMENT8 Response[1];
};

struct TW_RGBRESPONSE {
    TW_ELEMENT8 Response[1];
};

struct TW_JPEGCOMPRESSION {
    TW_UINT16 ColorSpace;  // TWPT_
    TW_UINT32 SubSampling;
    TW_UINT16 NumComponents;
    TW_UINT16 RestartFrequency;
    // Maps each colour component to an entry of QuantTable, so several components can share one
    // table. HuffmanMap does the same for the DC and AC tables, of which there are two each.
    TW_UINT16 QuantMap[4];
    TW_MEMORY QuantTable[4];
    TW_UINT16 HuffmanMap[4];
    TW_MEMORY HuffmanDC[2];
    TW_MEMORY HuffmanAC[2];
};

struct TW_DECODEFUNCTION {
    TW_FIX32 StartIn;
    TW_FIX32 BreakIn;
    TW_FIX32 EndIn;
    TW_FIX32 StartOut;
    TW_FIX32 BreakOut;
    TW_FIX32 EndOut;
    TW_FIX32 Gamma;
    TW_FIX32 SampleCount;
};

// Three decode curves of 32 bytes and a 3 x 3 matrix of 36 bytes make 132. TW_CIECOLOR holds two
// of these, so a change here moves everything from its StageLMN on.
struct TW_TRANSFORMSTAGE {
    TW_DECODEFUNCTION Decode[3];
    TW_FIX32 Mix[3][3];
};

struct TW_CIEPOINT {
    TW_FIX32 X;
    TW_FIX32 Y;
    TW_FIX32 Z;
};

struct TW_CIECOLOR {
    TW_UINT16 ColorSpace;
    TW_INT16 LowEndian;
    TW_INT16 DeviceDependent;
    TW_INT32 VersionNumber;
    TW_TRANSFORMSTAGE StageABC;
    TW_TRANSFORMSTAGE StageLMN;
    TW_CIEPOINT WhitePoint;
    TW_CIEPOINT BlackPoint;
    TW_CIEPOINT WhitePaper;
    TW_CIEPOINT BlackInk;
    // Marks the start of a run of samples. The 326 bytes checked for the record include one of
    // them, so a longer run needs a larger block.
    TW_FIX32 Samples[1];
};

// One question and its answer in an extended image info request. The application sets InfoID and
// the source fills in the rest, with a separate CondCode for each entry. CondCode has to be
// checked before Item is read, since a single entry can fail while the whole call succeeds.
struct TW_INFO {
    TW_UINT16 InfoID;    // TWEI_
    TW_UINT16 ItemType;  // TWTY_
    TW_UINT16 NumItems;
    TW_UINT16 CondCode;  // the source's answer; "ReturnCode" in protocol 2.0
    TW_UINTPTR Item;     // the item itself when it fits in 4 bytes, else a handle
};

// The application allocates the block for all its questions at once: 4 + NumInfos x 12 bytes, so
// five take 64. sizeof gives 16, which is room for one.
struct TW_EXTIMAGEINFO {
    TW_UINT32 NumInfos;
    TW_INFO Info[1];
};

struct TW_AUDIOINFO {
    TW_STR255 Name;
    TW_UINT32 Reserved;
};

#pragma pack(pop)

// Sizes and offsets as the 32-bit binaries exchange them.
ORV_CHECK_SIZE(TW_FIX32, 4);
ORV_CHECK_SIZE(TW_FRAME, 16);
ORV_CHECK_SIZE(TW_VERSION, 42);
ORV_CHECK_SIZE(TW_IDENTITY, 156);
ORV_CHECK_OFFSET(TW_IDENTITY, Version, 4);
ORV_CHECK_OFFSET(TW_IDENTITY, ProtocolMajor, 46);
// Offset 50 exists only under 2-byte packing. A mismatch here is the first sign that the packing
// was lost.
ORV_CHECK_OFFSET(TW_IDENTITY, SupportedGroups, 50);
ORV_CHECK_OFFSET(TW_IDENTITY, Manufacturer, 54);
ORV_CHECK_OFFSET(TW_IDENTITY, ProductFamily, 88);
ORV_CHECK_OFFSET(TW_IDENTITY, ProductName, 122);
ORV_CHECK_SIZE(TW_CAPABILITY, 8);
ORV_CHECK_OFFSET(TW_CAPABILITY, hContainer, 4);
// Natural alignment would give 8 bytes with Item at 4, so this pair of size and offset also
// depends on the packing.
ORV_CHECK_SIZE(TW_ONEVALUE, 6);
ORV_CHECK_OFFSET(TW_ONEVALUE, Item, 2);
ORV_CHECK_SIZE(TW_RANGE, 22);
ORV_CHECK_OFFSET(TW_RANGE, CurrentValue, 18);
// The two open-ended containers are pinned by offsets; their sizeof covers one placeholder byte
// and says nothing about a real block.
ORV_CHECK_OFFSET(TW_ARRAY, NumItems, 2);
ORV_CHECK_OFFSET(TW_ARRAY, ItemList, 6);
ORV_CHECK_OFFSET(TW_ENUMERATION, NumItems, 2);
ORV_CHECK_OFFSET(TW_ENUMERATION, CurrentIndex, 6);
ORV_CHECK_OFFSET(TW_ENUMERATION, DefaultIndex, 10);
ORV_CHECK_OFFSET(TW_ENUMERATION, ItemList, 14);
ORV_CHECK_SIZE(TW_IMAGEINFO, 42);
ORV_CHECK_OFFSET(TW_IMAGEINFO, SamplesPerPixel, 16);
ORV_CHECK_OFFSET(TW_IMAGEINFO, PixelType, 38);
ORV_CHECK_SIZE(TW_IMAGELAYOUT, 28);
ORV_CHECK_SIZE(TW_MEMORY, 12);
ORV_CHECK_SIZE(TW_IMAGEMEMXFER, 38);
ORV_CHECK_OFFSET(TW_IMAGEMEMXFER, BytesWritten, 22);
ORV_CHECK_OFFSET(TW_IMAGEMEMXFER, Memory, 26);
ORV_CHECK_SIZE(TW_SETUPMEMXFER, 12);
ORV_CHECK_SIZE(TW_SETUPFILEXFER, 260);
ORV_CHECK_SIZE(TW_PENDINGXFERS, 6);
ORV_CHECK_SIZE(TW_USERINTERFACE, 8);
ORV_CHECK_SIZE(TW_STATUS, 4);
ORV_CHECK_SIZE(TW_STATUSUTF8, 12);
ORV_CHECK_SIZE(TW_EVENT, 6);
ORV_CHECK_SIZE(TW_CUSTOMDSDATA, 8);
ORV_CHECK_SIZE(TW_CALLBACK, 10);
ORV_CHECK_SIZE(TW_ENTRYPOINT, 24);
ORV_CHECK_SIZE(TW_TWUNKIDENTITY, 412);
ORV_CHECK_SIZE(TW_DEVICEEVENT, 294);
ORV_CHECK_SIZE(TW_FILESYSTEM, 1124);
ORV_CHECK_SIZE(TW_PASSTHRU, 24);
ORV_CHECK_SIZE(TW_PALETTE8, 1028);
ORV_CHECK_SIZE(TW_JPEGCOMPRESSION, 122);
ORV_CHECK_SIZE(TW_TRANSFORMSTAGE, 132);
ORV_CHECK_SIZE(TW_CIECOLOR, 326);
ORV_CHECK_SIZE(TW_INFO, 12);
ORV_CHECK_SIZE(TW_EXTIMAGEINFO, 16);
ORV_CHECK_SIZE(TW_AUDIOINFO, 260);

// Offsets of a container's fields, as a reader of a raw block uses them.
constexpr size_t kTwOneValueItem = 2;
constexpr size_t kTwRangeCurrent = 18;
constexpr size_t kTwArrayNumItems = 2;
// Item i begins at 6 + i x item size from the start of the locked block.
constexpr size_t kTwArrayItems = 6;
constexpr size_t kTwEnumNumItems = 2;
constexpr size_t kTwEnumCurrentIndex = 6;
constexpr size_t kTwEnumDefaultIndex = 10;
// The current item is at 14 + CurrentIndex x item size, so index 2 of a TWTY_UINT16 list is at 18.
// The start is not a multiple of 4, so portable code copies 32-bit items out bytewise instead of
// dereferencing them.
constexpr size_t kTwEnumItems = 14;

// ---------------------------------------------------------------------------
// Entry points (standard call)

// The manager's entry: DSM_Entry(origin, destination, group, data type, message, data).
using DSMENTRYPROC = TW_UINT16(ORV_STDCALL*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg,
                                             TW_UINT16 dat, TW_UINT16 msg, void* data);
// A source's entry: DS_Entry(origin, group, data type, message, data).
using DSENTRYPROC = TW_UINT16(ORV_STDCALL*)(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                            TW_UINT16 msg, void* data);
// The application's callback registered with DAT_CALLBACK: (origin, destination,
// group, data type, message, data).
using TWAINCALLBACKPROC = TW_UINT16(ORV_STDCALL*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg,
                                                  TW_UINT16 dat, TW_UINT16 msg, void* data);
// The manager's memory functions of TW_ENTRYPOINT (a handle is a real handle here).
using DSM_MEMALLOCATE = void*(ORV_STDCALL*)(TW_UINT32 size);
using DSM_MEMFREE = void(ORV_STDCALL*)(void* handle);
using DSM_MEMLOCK = void*(ORV_STDCALL*)(void* handle);
using DSM_MEMUNLOCK = void(ORV_STDCALL*)(void* handle);

// ---------------------------------------------------------------------------
// Protocol
constexpr TW_UINT16 TWON_PROTOCOLMAJOR = 2;
constexpr TW_UINT16 TWON_PROTOCOLMINOR = 1;

// Data groups and the flags that share SupportedGroups with them
constexpr TW_UINT32 DG_CONTROL = 0x0001;
constexpr TW_UINT32 DG_IMAGE = 0x0002;
constexpr TW_UINT32 DG_AUDIO = 0x0004;
// The DF_ bits announce TWAIN 2 support by the manager, the application and the source in turn.
// They sit above DG_MASK so that they cannot be taken for a data group.
constexpr TW_UINT32 DF_DSM2 = 0x10000000;
constexpr TW_UINT32 DF_APP2 = 0x20000000;
constexpr TW_UINT32 DF_DS2 = 0x40000000;
// Strips the DF_ bits before groups are compared: 0x20000003 & 0xFFFF leaves 3, which is
// DG_CONTROL | DG_IMAGE.
constexpr TW_UINT32 DG_MASK = 0xFFFF;

// Data argument types
constexpr TW_UINT16 DAT_NULL = 0x0000;
constexpr TW_UINT16 DAT_CUSTOMBASE = 0x8000;
constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
constexpr TW_UINT16 DAT_EVENT = 0x0002;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x0007;
constexpr TW_UINT16 DAT_STATUS = 0x0008;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_XFERGROUP = 0x000A;
constexpr TW_UINT16 DAT_TWUNKIDENTITY = 0x000B;
constexpr TW_UINT16 DAT_CUSTOMDSDATA = 0x000C;
constexpr TW_UINT16 DAT_DEVICEEVENT = 0x000D;
constexpr TW_UINT16 DAT_FILESYSTEM = 0x000E;
constexpr TW_UINT16 DAT_PASSTHRU = 0x000F;
constexpr TW_UINT16 DAT_CALLBACK = 0x0010;
constexpr TW_UINT16 DAT_STATUSUTF8 = 0x0011;
constexpr TW_UINT16 DAT_CALLBACK2 = 0x0012;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;
// On Windows the data argument points to a field that receives the handle of a DIB; there is no
// record for it in this header. The receiving application frees that handle.
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x0105;
constexpr TW_UINT16 DAT_CIECOLOR = 0x0106;
constexpr TW_UINT16 DAT_GRAYRESPONSE = 0x0107;
constexpr TW_UINT16 DAT_RGBRESPONSE = 0x0108;
constexpr TW_UINT16 DAT_JPEGCOMPRESSION = 0x0109;
constexpr TW_UINT16 DAT_PALETTE8 = 0x010A;
constexpr TW_UINT16 DAT_EXTIMAGEINFO = 0x010B;
constexpr TW_UINT16 DAT_FILTER = 0x010C;
constexpr TW_UINT16 DAT_AUDIOFILEXFER = 0x0201;
constexpr TW_UINT16 DAT_AUDIOINFO = 0x0202;
constexpr TW_UINT16 DAT_AUDIONATIVEXFER = 0x0203;
constexpr TW_UINT16 DAT_ICCPROFILE = 0x0401;
constexpr TW_UINT16 DAT_IMAGEMEMFILEXFER = 0x0402;
constexpr TW_UINT16 DAT_ENTRYPOINT = 0x0403;
// The system's own data types between its source and its tools.
constexpr TW_UINT16 DAT_ORV_CUSTOM1 = 0x8001;  // {message, lParam1, lParam2, lRetval}
constexpr TW_UINT16 DAT_ORV_CUSTOM2 = 0x8002;  // {lPixelError}

// Messages
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_CUSTOMBASE = 0x0100;
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
constexpr TW_UINT16 MSG_SET = 0x0006;
constexpr TW_UINT16 MSG_RESET = 0x0007;
constexpr TW_UINT16 MSG_QUERYSUPPORT = 0x0008;
constexpr TW_UINT16 MSG_GETHELP = 0x0009;
constexpr TW_UINT16 MSG_GETLABEL = 0x000A;
constexpr TW_UINT16 MSG_GETLABELENUM = 0x000B;
constexpr TW_UINT16 MSG_SETCONSTRAINT = 0x000C;
// This notice and the next three run from the source to the application, through
// TW_EVENT::TWMessage or the registered callback, unlike the requests around them.
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
constexpr TW_UINT16 MSG_DEVICEEVENT = 0x0104;
constexpr TW_UINT16 MSG_CHECKSTATUS = 0x0201;
// Sessions nest: MSG_OPENDSM, MSG_OPENDS, MSG_ENABLEDS, the transfers, then MSG_DISABLEDS,
// MSG_CLOSEDS and MSG_CLOSEDSM. Leaving out or swapping a step earns TWCC_SEQERROR from a
// conforming source or manager.
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
// Shows the source's dialog for settings without scanning. It ends with MSG_CLOSEDSOK or
// MSG_CLOSEDSREQ instead of MSG_XFERREADY.
constexpr TW_UINT16 MSG_ENABLEDSUIONLY = 0x0503;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
// Due after each finished image, also after the last. Its TW_PENDINGXFERS answer tells whether
// another image waits.
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;
constexpr TW_UINT16 MSG_STOPFEEDER = 0x0702;
constexpr TW_UINT16 MSG_CHANGEDIRECTORY = 0x0801;
constexpr TW_UINT16 MSG_CREATEDIRECTORY = 0x0802;
constexpr TW_UINT16 MSG_DELETE = 0x0803;
constexpr TW_UINT16 MSG_FORMATMEDIA = 0x0804;
constexpr TW_UINT16 MSG_GETCLOSE = 0x0805;
constexpr TW_UINT16 MSG_GETFIRSTFILE = 0x0806;
constexpr TW_UINT16 MSG_GETINFO = 0x0807;
constexpr TW_UINT16 MSG_GETNEXTFILE = 0x0808;
constexpr TW_UINT16 MSG_RENAME = 0x0809;
constexpr TW_UINT16 MSG_COPY = 0x080A;
constexpr TW_UINT16 MSG_AUTOMATICCAPTUREDIRECTORY = 0x080B;
constexpr TW_UINT16 MSG_PASSTHRU = 0x0901;
constexpr TW_UINT16 MSG_REGISTER_CALLBACK = 0x0902;
constexpr TW_UINT16 MSG_RESETALL = 0x0A01;

// Return codes
constexpr TW_UINT16 TWRC_CUSTOMBASE = 0x8000;
constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
// A partial success: the request was carried out with a changed value, for example a resolution
// rounded to a supported one. The caller should read the value back.
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
// The success answer of a completed image transfer. In a memory transfer, TWRC_SUCCESS means that
// more strips follow and this code marks the last one, so testing for TWRC_SUCCESS alone loses the
// end of the page.
constexpr TW_UINT16 TWRC_XFERDONE = 6;
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;
constexpr TW_UINT16 TWRC_INFONOTSUPPORTED = 8;
constexpr TW_UINT16 TWRC_DATANOTAVAILABLE = 9;
constexpr TW_UINT16 TWRC_BUSY = 10;
constexpr TW_UINT16 TWRC_SCANNERLOCKED = 11;

// Condition codes
constexpr TW_UINT16 TWCC_CUSTOMBASE = 0x8000;
constexpr TW_UINT16 TWCC_SUCCESS = 0;
constexpr TW_UINT16 TWCC_BUMMER = 1;
constexpr TW_UINT16 TWCC_LOWMEMORY = 2;
constexpr TW_UINT16 TWCC_NODS = 3;
constexpr TW_UINT16 TWCC_MAXCONNECTIONS = 4;
constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
constexpr TW_UINT16 TWCC_BADCAP = 6;
// The numbers jump from 6 to 9. They are fixed by the standard, so the gap must stay.
constexpr TW_UINT16 TWCC_BADPROTOCOL = 9;
constexpr TW_UINT16 TWCC_BADVALUE = 10;
constexpr TW_UINT16 TWCC_SEQERROR = 11;
constexpr TW_UINT16 TWCC_BADDEST = 12;
constexpr TW_UINT16 TWCC_CAPUNSUPPORTED = 13;
constexpr TW_UINT16 TWCC_CAPBADOPERATION = 14;
constexpr TW_UINT16 TWCC_CAPSEQERROR = 15;
constexpr TW_UINT16 TWCC_DENIED = 16;
constexpr TW_UINT16 TWCC_FILEEXISTS = 17;
constexpr TW_UINT16 TWCC_FILENOTFOUND = 18;
constexpr TW_UINT16 TWCC_NOTEMPTY = 19;
constexpr TW_UINT16 TWCC_PAPERJAM = 20;
constexpr TW_UINT16 TWCC_PAPERDOUBLEFEED = 21;
constexpr TW_UINT16 TWCC_FILEWRITEERROR = 22;
constexpr TW_UINT16 TWCC_CHECKDEVICEONLINE = 23;
constexpr TW_UINT16 TWCC_INTERLOCK = 24;
constexpr TW_UINT16 TWCC_DAMAGEDCORNER = 25;
constexpr TW_UINT16 TWCC_FOCUSERROR = 26;
constexpr TW_UINT16 TWCC_DOCTOOLIGHT = 27;
constexpr TW_UINT16 TWCC_DOCTOODARK = 28;
constexpr TW_UINT16 TWCC_NOMEDIA = 29;

// Container types
constexpr TW_UINT16 TWON_ARRAY = 3;
constexpr TW_UINT16 TWON_ENUMERATION = 4;
constexpr TW_UINT16 TWON_ONEVALUE = 5;
constexpr TW_UINT16 TWON_RANGE = 6;
// Used in TW_CAPABILITY::ConType for a get, where the source chooses the container; the answer
// then carries the real type.
constexpr TW_UINT16 TWON_DONTCARE16 = 0xFFFF;
constexpr TW_UINT32 TWON_DONTCARE32 = 0xFFFFFFFF;

// Item types
constexpr TW_UINT16 TWTY_INT8 = 0x0000;
constexpr TW_UINT16 TWTY_INT16 = 0x0001;
constexpr TW_UINT16 TWTY_INT32 = 0x0002;
constexpr TW_UINT16 TWTY_UINT8 = 0x0003;
constexpr TW_UINT16 TWTY_UINT16 = 0x0004;
constexpr TW_UINT16 TWTY_UINT32 = 0x0005;
// Two bytes wide like TW_BOOL, not the one byte of a C++ bool, which matters when stepping through
// ItemList.
constexpr TW_UINT16 TWTY_BOOL = 0x0006;
constexpr TW_UINT16 TWTY_FIX32 = 0x0007;
constexpr TW_UINT16 TWTY_FRAME = 0x0008;
// The number in a string type's name is not its storage size: the five types from here on take 34,
// 66, 130, 256 and 1026 bytes. An item stride taken from the name would drift with each element.
constexpr TW_UINT16 TWTY_STR32 = 0x0009;
constexpr TW_UINT16 TWTY_STR64 = 0x000A;
constexpr TW_UINT16 TWTY_STR128 = 0x000B;
constexpr TW_UINT16 TWTY_STR255 = 0x000C;
constexpr TW_UINT16 TWTY_STR1024 = 0x000D;
constexpr TW_UINT16 TWTY_UNI512 = 0x000E;
constexpr TW_UINT16 TWTY_HANDLE = 0x000F;

// Query-support flags (MSG_QUERYSUPPORT answers)
constexpr TW_UINT32 TWQC_GET = 0x0001;
// The flags add up: a capability that can be read but not changed may answer TWQC_GET |
// TWQC_GETDEFAULT | TWQC_GETCURRENT, which is 1 + 4 + 8 = 13.
constexpr TW_UINT32 TWQC_SET = 0x0002;
constexpr TW_UINT32 TWQC_GETDEFAULT = 0x0004;
constexpr TW_UINT32 TWQC_GETCURRENT = 0x0008;
constexpr TW_UINT32 TWQC_RESET = 0x0010;
constexpr TW_UINT32 TWQC_SETCONSTRAINT = 0x0020;
constexpr TW_UINT32 TWQC_CONSTRAINABLE = 0x0040;

// TW_MEMORY flags
constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
constexpr TW_UINT32 TWMF_DSMOWNS = 0x0002;
constexpr TW_UINT32 TWMF_DSOWNS = 0x0004;
constexpr TW_UINT32 TWMF_POINTER = 0x0008;
constexpr TW_UINT32 TWMF_HANDLE = 0x0010;

// ICAP_XFERMECH
constexpr TW_UINT16 TWSX_NATIVE = 0;
constexpr TW_UINT16 TWSX_FILE = 1;
constexpr TW_UINT16 TWSX_MEMORY = 2;
// The value 3 is left out; this mechanism goes with DAT_IMAGEMEMFILEXFER, which delivers a file's
// bytes through memory buffers.
constexpr TW_UINT16 TWSX_MEMFILE = 4;

// ICAP_IMAGEFILEFORMAT
constexpr TW_UINT16 TWFF_TIFF = 0;
constexpr TW_UINT16 TWFF_PICT = 1;
constexpr TW_UINT16 TWFF_BMP = 2;
constexpr TW_UINT16 TWFF_XBM = 3;
constexpr TW_UINT16 TWFF_JFIF = 4;
constexpr TW_UINT16 TWFF_FPX = 5;
constexpr TW_UINT16 TWFF_TIFFMULTI = 6;
constexpr TW_UINT16 TWFF_PNG = 7;
constexpr TW_UINT16 TWFF_SPIFF = 8;
constexpr TW_UINT16 TWFF_EXIF = 9;
constexpr TW_UINT16 TWFF_PDF = 10;
constexpr TW_UINT16 TWFF_JP2 = 11;
constexpr TW_UINT16 TWFF_JPX = 13;
constexpr TW_UINT16 TWFF_DEJAVU = 14;
constexpr TW_UINT16 TWFF_PDFA = 15;
constexpr TW_UINT16 TWFF_PDFA2 = 16;

// ICAP_PIXELTYPE
constexpr TW_UINT16 TWPT_BW = 0;
constexpr TW_UINT16 TWPT_GRAY = 1;
constexpr TW_UINT16 TWPT_RGB = 2;
constexpr TW_UINT16 TWPT_PALETTE = 3;
constexpr TW_UINT16 TWPT_CMY = 4;
constexpr TW_UINT16 TWPT_CMYK = 5;
constexpr TW_UINT16 TWPT_YUV = 6;
constexpr TW_UINT16 TWPT_YUVK = 7;
constexpr TW_UINT16 TWPT_CIEXYZ = 8;
constexpr TW_UINT16 TWPT_LAB = 9;
constexpr TW_UINT16 TWPT_SRGB = 10;
constexpr TW_UINT16 TWPT_SCRGB = 11;
constexpr TW_UINT16 TWPT_INFRARED = 16;

// ICAP_COMPRESSION
constexpr TW_UINT16 TWCP_NONE = 0;
constexpr TW_UINT16 TWCP_PACKBITS = 1;
constexpr TW_UINT16 TWCP_GROUP31D = 2;
constexpr TW_UINT16 TWCP_GROUP31DEOL = 3;
constexpr TW_UINT16 TWCP_GROUP32D = 4;
constexpr TW_UINT16 TWCP_GROUP4 = 5;
constexpr TW_UINT16 TWCP_JPEG = 6;
constexpr TW_UINT16 TWCP_LZW = 7;
constexpr TW_UINT16 TWCP_JBIG = 8;
constexpr TW_UINT16 TWCP_PNG = 9;
constexpr TW_UINT16 TWCP_RLE4 = 10;
constexpr TW_UINT16 TWCP_RLE8 = 11;
constexpr TW_UINT16 TWCP_BITFIELDS = 12;
constexpr TW_UINT16 TWCP_ZIP = 13;
constexpr TW_UINT16 TWCP_JPEG2000 = 14;

// ICAP_UNITS
constexpr TW_UINT16 TWUN_INCHES = 0;
constexpr TW_UINT16 TWUN_CENTIMETERS = 1;
constexpr TW_UINT16 TWUN_PICAS = 2;
constexpr TW_UINT16 TWUN_POINTS = 3;
constexpr TW_UINT16 TWUN_TWIPS = 4;
// The one unit with no fixed length: converting it to inches needs the resolution as well.
constexpr TW_UINT16 TWUN_PIXELS = 5;
constexpr TW_UINT16 TWUN_MILLIMETERS = 6;

// CAP_DUPLEX
constexpr TW_UINT16 TWDX_NONE = 0;
constexpr TW_UINT16 TWDX_1PASSDUPLEX = 1;
constexpr TW_UINT16 TWDX_2PASSDUPLEX = 2;

// ICAP_BITORDER, ICAP_PIXELFLAVOR, ICAP_PLANARCHUNKY
constexpr TW_UINT16 TWBO_LSBFIRST = 0;
constexpr TW_UINT16 TWBO_MSBFIRST = 1;
constexpr TW_UINT16 TWPF_CHOCOLATE = 0;  // zero is darkest
// Flavour and bit order together fix the meaning of 1-bit data. A page where 1 is black and the
// first pixel is in the high bit is TWPF_VANILLA with TWBO_MSBFIRST.
constexpr TW_UINT16 TWPF_VANILLA = 1;    // zero is lightest
constexpr TW_UINT16 TWPC_CHUNKY = 0;
constexpr TW_UINT16 TWPC_PLANAR = 1;

// TW_PALETTE8::PaletteType
constexpr TW_UINT16 TWPA_RGB = 0;
constexpr TW_UINT16 TWPA_GRAY = 1;
constexpr TW_UINT16 TWPA_CMY = 2;

// TW_PASSTHRU::Direction
constexpr TW_INT32 TWDR_GET = 1;
constexpr TW_INT32 TWDR_SET = 2;

// Identity's language and country defaults
constexpr TW_UINT16 TWLG_ENGLISH = 2;
// The language code for US English, meant for TW_VERSION::Language; TWCY_USA belongs in Country.
// The two number ranges are unrelated.
constexpr TW_UINT16 TWLG_USA = 13;
constexpr TW_UINT16 TWCY_USA = 1;

// ---------------------------------------------------------------------------
// Capabilities
constexpr TW_UINT16 CAP_CUSTOMBASE = 0x8000;
constexpr TW_UINT16 CAP_XFERCOUNT = 0x0001;
constexpr TW_UINT16 ICAP_COMPRESSION = 0x0100;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101;
// Resolutions, physical sizes and frames are all expressed in this unit, so set it before them; a
// change afterwards alters what their numbers mean.
constexpr TW_UINT16 ICAP_UNITS = 0x0102;
constexpr TW_UINT16 ICAP_XFERMECH = 0x0103;
constexpr TW_UINT16 CAP_AUTHOR = 0x1000;
constexpr TW_UINT16 CAP_CAPTION = 0x1001;
constexpr TW_UINT16 CAP_FEEDERENABLED = 0x1002;
constexpr TW_UINT16 CAP_FEEDERLOADED = 0x1003;
constexpr TW_UINT16 CAP_TIMEDATE = 0x1004;
constexpr TW_UINT16 CAP_SUPPORTEDCAPS = 0x1005;
constexpr TW_UINT16 CAP_EXTENDEDCAPS = 0x1006;
constexpr TW_UINT16 CAP_AUTOFEED = 0x1007;
constexpr TW_UINT16 CAP_CLEARPAGE = 0x1008;
constexpr TW_UINT16 CAP_FEEDPAGE = 0x1009;
constexpr TW_UINT16 CAP_REWINDPAGE = 0x100A;
constexpr TW_UINT16 CAP_INDICATORS = 0x100B;
constexpr TW_UINT16 CAP_SUPPORTEDCAPSEXT = 0x100C;
constexpr TW_UINT16 CAP_PAPERDETECTABLE = 0x100D;
constexpr TW_UINT16 CAP_UICONTROLLABLE = 0x100E;
constexpr TW_UINT16 CAP_DEVICEONLINE = 0x100F;
constexpr TW_UINT16 CAP_AUTOSCAN = 0x1010;
constexpr TW_UINT16 CAP_THUMBNAILSENABLED = 0x1011;
constexpr TW_UINT16 CAP_DUPLEX = 0x1012;
constexpr TW_UINT16 CAP_DUPLEXENABLED = 0x1013;
constexpr TW_UINT16 CAP_ENABLEDSUIONLY = 0x1014;
constexpr TW_UINT16 CAP_CUSTOMDSDATA = 0x1015;
constexpr TW_UINT16 CAP_ENDORSER = 0x1016;
constexpr TW_UINT16 CAP_JOBCONTROL = 0x1017;
constexpr TW_UINT16 CAP_ALARMS = 0x1018;
constexpr TW_UINT16 CAP_ALARMVOLUME = 0x1019;
constexpr TW_UINT16 CAP_AUTOMATICCAPTURE = 0x101A;
constexpr TW_UINT16 CAP_TIMEBEFOREFIRSTCAPTURE = 0x101B;
constexpr TW_UINT16 CAP_TIMEBETWEENCAPTURES = 0x101C;
constexpr TW_UINT16 CAP_CLEARBUFFERS = 0x101D;
constexpr TW_UINT16 CAP_MAXBATCHBUFFERS = 0x101E;
constexpr TW_UINT16 CAP_DEVICETIMEDATE = 0x101F;
constexpr TW_UINT16 CAP_POWERSUPPLY = 0x1020;
constexpr TW_UINT16 CAP_CAMERAPREVIEWUI = 0x1021;
constexpr TW_UINT16 CAP_DEVICEEVENT = 0x1022;
constexpr TW_UINT16 CAP_SERIALNUMBER = 0x1024;
constexpr TW_UINT16 CAP_PRINTER = 0x1026;
constexpr TW_UINT16 CAP_PRINTERENABLED = 0x1027;
constexpr TW_UINT16 CAP_PRINTERINDEX = 0x1028;
constexpr TW_UINT16 CAP_PRINTERMODE = 0x1029;
constexpr TW_UINT16 CAP_PRINTERSTRING = 0x102A;
constexpr TW_UINT16 CAP_PRINTERSUFFIX = 0x102B;
constexpr TW_UINT16 CAP_LANGUAGE = 0x102C;
constexpr TW_UINT16 CAP_FEEDERALIGNMENT = 0x102D;
constexpr TW_UINT16 CAP_FEEDERORDER = 0x102E;
constexpr TW_UINT16 CAP_PAPERBINDING = 0x102F;
constexpr TW_UINT16 CAP_REACQUIREALLOWED = 0x1030;
constexpr TW_UINT16 CAP_PASSTHRU = 0x1031;
constexpr TW_UINT16 CAP_BATTERYMINUTES = 0x1032;
constexpr TW_UINT16 CAP_BATTERYPERCENTAGE = 0x1033;
constexpr TW_UINT16 CAP_CAMERASIDE = 0x1034;
constexpr TW_UINT16 CAP_SEGMENTED = 0x1035;
constexpr TW_UINT16 CAP_CAMERAENABLED = 0x1036;
constexpr TW_UINT16 CAP_CAMERAORDER = 0x1037;
constexpr TW_UINT16 CAP_MICRENABLED = 0x1038;
constexpr TW_UINT16 CAP_FEEDERPREP = 0x1039;
constexpr TW_UINT16 CAP_FEEDERPOCKET = 0x103A;
constexpr TW_UINT16 CAP_AUTOMATICSENSEMEDIUM = 0x103B;
constexpr TW_UINT16 CAP_CUSTOMINTERFACEGUID = 0x103C;
constexpr TW_UINT16 CAP_SUPPORTEDCAPSSEGMENTUNIQUE = 0x103D;
constexpr TW_UINT16 CAP_SUPPORTEDDATS = 0x103E;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTION = 0x103F;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTIONLENGTH = 0x1040;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTIONSENSITIVITY = 0x1041;
constexpr TW_UINT16 CAP_DOUBLEFEEDDETECTIONRESPONSE = 0x1042;
constexpr TW_UINT16 CAP_PAPERHANDLING = 0x1043;
constexpr TW_UINT16 CAP_INDICATORSMODE = 0x1044;
constexpr TW_UINT16 CAP_PRINTERVERTICALOFFSET = 0x1045;
constexpr TW_UINT16 CAP_POWERSAVETIME = 0x1046;
constexpr TW_UINT16 CAP_PRINTERCHARROTATION = 0x1047;
constexpr TW_UINT16 CAP_PRINTERFONTSTYLE = 0x1048;
constexpr TW_UINT16 CAP_PRINTERINDEXLEADCHAR = 0x1049;
constexpr TW_UINT16 CAP_PRINTERINDEXMAXVALUE = 0x104A;
constexpr TW_UINT16 CAP_PRINTERINDEXNUMDIGITS = 0x104B;
constexpr TW_UINT16 CAP_PRINTERINDEXSTEP = 0x104C;
constexpr TW_UINT16 CAP_PRINTERINDEXTRIGGER = 0x104D;
constexpr TW_UINT16 CAP_PRINTERSTRINGPREVIEW = 0x104E;
constexpr TW_UINT16 CAP_SHEETCOUNT = 0x104F;
constexpr TW_UINT16 CAP_IMAGEADDRESSENABLED = 0x1050;
constexpr TW_UINT16 CAP_IAFIELDA_LEVEL = 0x1051;
constexpr TW_UINT16 ICAP_AUTOBRIGHT = 0x1100;
constexpr TW_UINT16 ICAP_BRIGHTNESS = 0x1101;
constexpr TW_UINT16 ICAP_CONTRAST = 0x1103;
constexpr TW_UINT16 ICAP_CUSTHALFTONE = 0x1104;
constexpr TW_UINT16 ICAP_EXPOSURETIME = 0x1105;
constexpr TW_UINT16 ICAP_FILTER = 0x1106;
constexpr TW_UINT16 ICAP_FLASHUSED = 0x1107;
constexpr TW_UINT16 ICAP_GAMMA = 0x1108;
constexpr TW_UINT16 ICAP_HALFTONES = 0x1109;
constexpr TW_UINT16 ICAP_HIGHLIGHT = 0x110A;
constexpr TW_UINT16 ICAP_IMAGEFILEFORMAT = 0x110C;
constexpr TW_UINT16 ICAP_LAMPSTATE = 0x110D;
constexpr TW_UINT16 ICAP_LIGHTSOURCE = 0x110E;
constexpr TW_UINT16 ICAP_ORIENTATION = 0x1110;
constexpr TW_UINT16 ICAP_PHYSICALWIDTH = 0x1111;
constexpr TW_UINT16 ICAP_PHYSICALHEIGHT = 0x1112;
constexpr TW_UINT16 ICAP_SHADOW = 0x1113;
constexpr TW_UINT16 ICAP_FRAMES = 0x1114;
constexpr TW_UINT16 ICAP_XNATIVERESOLUTION = 0x1116;
constexpr TW_UINT16 ICAP_YNATIVERESOLUTION = 0x1117;
constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;
constexpr TW_UINT16 ICAP_YRESOLUTION = 0x1119;
constexpr TW_UINT16 ICAP_MAXFRAMES = 0x111A;
constexpr TW_UINT16 ICAP_TILES = 0x111B;
constexpr TW_UINT16 ICAP_BITORDER = 0x111C;
constexpr TW_UINT16 ICAP_CCITTKFACTOR = 0x111D;
constexpr TW_UINT16 ICAP_LIGHTPATH = 0x111E;
constexpr TW_UINT16 ICAP_PIXELFLAVOR = 0x111F;
constexpr TW_UINT16 ICAP_PLANARCHUNKY = 0x1120;
constexpr TW_UINT16 ICAP_ROTATION = 0x1121;
constexpr TW_UINT16 ICAP_SUPPORTEDSIZES = 0x1122;
constexpr TW_UINT16 ICAP_THRESHOLD = 0x1123;
constexpr TW_UINT16 ICAP_XSCALING = 0x1124;
constexpr TW_UINT16 ICAP_YSCALING = 0x1125;
constexpr TW_UINT16 ICAP_BITORDERCODES = 0x1126;
constexpr TW_UINT16 ICAP_PIXELFLAVORCODES = 0x1127;
constexpr TW_UINT16 ICAP_JPEGPIXELTYPE = 0x1128;
constexpr TW_UINT16 ICAP_TIMEFILL = 0x112A;
// Its legal values depend on the current ICAP_PIXELTYPE, so the pixel type is negotiated first.
// For RGB it counts the whole pixel, 24 and not 8.
constexpr TW_UINT16 ICAP_BITDEPTH = 0x112B;
constexpr TW_UINT16 ICAP_BITDEPTHREDUCTION = 0x112C;
constexpr TW_UINT16 ICAP_UNDEFINEDIMAGESIZE = 0x112D;
constexpr TW_UINT16 ICAP_IMAGEDATASET = 0x112E;
constexpr TW_UINT16 ICAP_EXTIMAGEINFO = 0x112F;
constexpr TW_UINT16 ICAP_MINIMUMHEIGHT = 0x1130;
constexpr TW_UINT16 ICAP_MINIMUMWIDTH = 0x1131;
// Not a plain switch: the standard uses -2 for off, -1 for automatic and values from 0 up as a
// byte size below which a page is dropped.
constexpr TW_UINT16 ICAP_AUTODISCARDBLANKPAGES = 0x1134;
constexpr TW_UINT16 ICAP_FLIPROTATION = 0x1136;
constexpr TW_UINT16 ICAP_BARCODEDETECTIONENABLED = 0x1137;
constexpr TW_UINT16 ICAP_SUPPORTEDBARCODETYPES = 0x1138;
constexpr TW_UINT16 ICAP_BARCODEMAXSEARCHPRIORITIES = 0x1139;
constexpr TW_UINT16 ICAP_BARCODESEARCHPRIORITIES = 0x113A;
constexpr TW_UINT16 ICAP_BARCODESEARCHMODE = 0x113B;
constexpr TW_UINT16 ICAP_BARCODEMAXRETRIES = 0x113C;
constexpr TW_UINT16 ICAP_BARCODETIMEOUT = 0x113D;
constexpr TW_UINT16 ICAP_ZOOMFACTOR = 0x113E;
constexpr TW_UINT16 ICAP_PATCHCODEDETECTIONENABLED = 0x113F;
constexpr TW_UINT16 ICAP_SUPPORTEDPATCHCODETYPES = 0x1140;
constexpr TW_UINT16 ICAP_PATCHCODEMAXSEARCHPRIORITIES = 0x1141;
constexpr TW_UINT16 ICAP_PATCHCODESEARCHPRIORITIES = 0x1142;
constexpr TW_UINT16 ICAP_PATCHCODESEARCHMODE = 0x1143;
constexpr TW_UINT16 ICAP_PATCHCODEMAXRETRIES = 0x1144;
constexpr TW_UINT16 ICAP_PATCHCODETIMEOUT = 0x1145;
constexpr TW_UINT16 ICAP_FLASHUSED2 = 0x1146;
constexpr TW_UINT16 ICAP_IMAGEFILTER = 0x1147;
constexpr TW_UINT16 ICAP_NOISEFILTER = 0x1148;
constexpr TW_UINT16 ICAP_OVERSCAN = 0x1149;
constexpr TW_UINT16 ICAP_AUTOMATICBORDERDETECTION = 0x1150;
constexpr TW_UINT16 ICAP_AUTOMATICDESKEW = 0x1151;
constexpr TW_UINT16 ICAP_AUTOMATICROTATE = 0x1152;
constexpr TW_UINT16 ICAP_JPEGQUALITY = 0x1153;
constexpr TW_UINT16 ICAP_FEEDERTYPE = 0x1154;
constexpr TW_UINT16 ICAP_ICCPROFILE = 0x1155;
constexpr TW_UINT16 ICAP_AUTOSIZE = 0x1156;
constexpr TW_UINT16 ICAP_AUTOMATICCROPUSESFRAME = 0x1157;
constexpr TW_UINT16 ICAP_AUTOMATICLENGTHDETECTION = 0x1158;
constexpr TW_UINT16 ICAP_AUTOMATICCOLORENABLED = 0x1159;
constexpr TW_UINT16 ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE = 0x115A;
constexpr TW_UINT16 ICAP_COLORMANAGEMENTENABLED = 0x115B;
constexpr TW_UINT16 ICAP_IMAGEMERGE = 0x115C;
constexpr TW_UINT16 ICAP_IMAGEMERGEHEIGHTTHRESHOLD = 0x115D;
constexpr TW_UINT16 ICAP_SUPPORTEDEXTIMAGEINFO = 0x115E;
constexpr TW_UINT16 ICAP_FILMTYPE = 0x115F;
constexpr TW_UINT16 ICAP_MIRROR = 0x1160;
constexpr TW_UINT16 ICAP_JPEGSUBSAMPLING = 0x1161;
constexpr TW_UINT16 ACAP_AUDIOFILEFORMAT = 0x1201;
constexpr TW_UINT16 ACAP_XFERMECH = 0x1202;

// ICAP_AUTOSIZE
constexpr TW_UINT16 TWAS_NONE = 0;
constexpr TW_UINT16 TWAS_AUTO = 1;
constexpr TW_UINT16 TWAS_CURRENT = 2;

// The system's own capabilities (the wrapped source's custom range).
constexpr TW_UINT16 CCAP_ORV_DETECTPAGESIZE = 0x8000;  // automatic page size; traced as CAP_CUSTOMBASE
// Numbers from CAP_CUSTOMBASE up are private to each source, so this id may mean something else,
// or nothing, at a different one. Check the source's identity before sending it.
constexpr TW_UINT16 CCAP_ORV_DOCUMENT_PLACE = 0x8062;  // 1 flatbed, 2 feeder, else automatic
constexpr TW_UINT16 CCAP_ORV_ORIENTATION = 0x80F9;     // what ICAP_ROTATION becomes at the wrapped source

// A TW_FIX32 from a number and back.
inline TW_FIX32 TwFix32(double v) {
    // Scales to 1/65536 steps and rounds half away from zero, as the cast alone would cut toward
    // zero. 8.27 gives 541982.72 and becomes 541983, that is Whole 8 and Frac 17695. The caller
    // must keep v from -32768 to just under 32768; beyond that the scaled number does not fit in
    // int32_t and the cast is undefined.
    const int32_t scaled = static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
    TW_FIX32 f;
    // Relies on an arithmetic shift, which rounds down for negative numbers. -1.25 scales to
    // -81920 and gives -2 here; the mask below then yields 49152, and -2 + 0.75 is -1.25 again.
    // Dividing by 65536 would give -1 and break the pair.
    f.Whole = static_cast<TW_INT16>(scaled >> 16);
    f.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
    return f;
}
// The divisor has to be a floating-point number: Frac is at most 65535, so an integer division
// would always give 0. The result is exact, since a double holds all 32 bits.
inline double TwFix32ToDouble(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }
