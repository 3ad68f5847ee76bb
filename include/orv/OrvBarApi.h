// The outside barcode library orvbar.dll as Retouch.dll's barcode step binds
// it: seven entries (standard call, plain names). The step calls only the
// detection and its release; the other five are bound and never called.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::bar {

constexpr const char* kLibraryName = "orvbar.dll";

// The detection's parameter block (48 bytes) and result block (12 bytes) are
// laid out by the barcode step that fills them.
struct DetectParams;
struct DetectResult;

constexpr const char* kEntryNames[] = {"OrvBarDetectBarcodeA", "OrvBarReleaseInfoA",   "OrvBarEnabled",
                                       "OrvBarGetBarTypeCount", "OrvBarGetBarType",    "OrvBarSetDialogA",
                                       "OrvBarReleaseBarType"};
constexpr int kEntryCount = 7;
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == kEntryCount);

// 0 on success; the found barcodes are left in the result block.
using DetectBarcodeAFn = int32_t(ORV_STDCALL*)(DetectParams* params, DetectResult* result);
// Frees what the detection put into the result block.
using ReleaseInfoAFn = int32_t(ORV_STDCALL*)(DetectResult* result);
// Bound, never called by the pipeline.
using EnabledFn = int32_t(ORV_STDCALL*)();
using GetBarTypeCountFn = int32_t(ORV_STDCALL*)();
using GetBarTypeFn = int32_t(ORV_STDCALL*)(int32_t index, void* type);
using SetDialogAFn = int32_t(ORV_STDCALL*)(void* parentWindow, void* settings);
using ReleaseBarTypeFn = int32_t(ORV_STDCALL*)(void* type);

}  // namespace orv::bar
