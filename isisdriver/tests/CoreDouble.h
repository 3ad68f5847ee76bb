// A test double of the ISIS core (magpie.dll) for the driver module's tests:
// it records every call the driver makes, runs the kit's default handling for
// every message, and scans pages of generated data. Tests copy it as
// magpie.dll into the folder the driver module looks in.
#pragma once

#include <cstdint>

#include "orv/OrvPxnDriver.h"

// Tags the double puts into the scan queue from each scan step (PutBuffer,
// LONG, value = the page number), so that the application sees where the
// core's step ran against the kit's.
constexpr uint16_t kMarkBatchStart = 0x7001;
constexpr uint16_t kMarkPageStart = 0x7002;
constexpr uint16_t kMarkForwardTags = 0x7003;
constexpr uint16_t kMarkPageFinish = 0x7004;
constexpr uint16_t kMarkPageToAppFinish = 0x7005;
constexpr uint16_t kMarkBatchFinish = 0x7006;

// Pixels a line of the double's gray pages (a page of 3000 bytes has 30 lines).
constexpr int32_t kCoreDoublePageWidth = 100;

// The page data the double writes: byte i of page p (1-based).
inline uint8_t CoreDoublePageByte(int page, uint32_t i) { return static_cast<uint8_t>((i * 7 + page) & 0xFF); }

// Exports besides CreateISISCore.
using CoreDoubleRecordFn = const char*(__stdcall*)();   // one call a line
using CoreDoubleResetFn = void(__stdcall*)();            // clears the record and the settings
// Settings: "pages" (default 2), "pageBytes" (3000), "piece" (1000),
// "failCreate", "noTagHook", "noUIHook", "newDriverFails", "callTwice",
// "pageFinishFails" (0 or 1); "pageStartFails", "stopFails" (the code the
// step answers, default 0); "scanType" (when not 0, queued as tag 1300 with
// each page's tags).
using CoreDoubleSetFn = void(__stdcall*)(const char* key, int value);
using CoreDoubleDriverFn = orv::IOrvPxnDriver*(__stdcall*)();  // the call-back object of NewDriver
// Texts: the tag hook's lists under the operation's name ("GetPageSizeEnum",
// "GetPageSizeEnum2", "GetPageSizeList", "GetDocumentPlaceList",
// "GetScanAheadList", "GetXResolutionEnum", "ScanTypeList" for the fifth
// slot): "1,2*,3" for values, "A4:2480:3508*,Letter:2550:3300" for page
// sizes, '*' marking a current entry; without a text the operation fails
// (-4500). "fullName": the scanner information's full name (without it there
// is none). A null text removes the key. Settings: "feederBits" (or'ed into
// AdjustFeederValue), "flatbedProfile" (IsFlatbedProfile).
using CoreDoubleSetTextFn = void(__stdcall*)(const char* key, const char* text);
using CoreDoubleHookCallsFn = int(__stdcall*)(const char* op);  // calls of a hook operation
using CoreDoubleLiveObjectsFn = int(__stdcall*)();              // enumerations and informations not released
