// The exports of the low-level device driver (kestrel.dll) as its callers bind
// them by name: standard call, 32-bit arguments, a 1/0 success flag.
#pragma once

#include <cstdint>

#include "orv/Abi.h"
#include "orv/LldRecords.h"

namespace orv::kestrel {

constexpr const char* kLibraryName = "kestrel.dll";

using InitializeDriverFn = int(ORV_STDCALL*)();
using InitializeScannerFn = int(ORV_STDCALL*)();
using TerminateDriverFn = int(ORV_STDCALL*)();
using GetScannerAbilityExFn = int(ORV_STDCALL*)(LldScannerAbility*);
using SetScanParameterFn = int(ORV_STDCALL*)(LldScanParameter*);
using GetADFStatusFn = int(ORV_STDCALL*)(uint8_t*);
using StartScanFn = int(ORV_STDCALL*)();
using ReadScanFn = int(ORV_STDCALL*)(uint32_t first, uint8_t* buffer, uint32_t count);
using StopScanFn = int(ORV_STDCALL*)();
using SetGammaTableFn = int(ORV_STDCALL*)(const uint8_t* table, uint32_t channel, uint32_t size);
using DoCalibrationFn = int(ORV_STDCALL*)(uint32_t, uint32_t, uint32_t);
using ReadNVMDataFn = int(ORV_STDCALL*)(NvmData*);
using WriteNVMDataFn = int(ORV_STDCALL*)(const NvmData*);
using GetScannerStatusFn = int(ORV_STDCALL*)(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode,
                                             uint8_t* errorCode);
using GetScannerStatusExFn = int(ORV_STDCALL*)(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode,
                                               int32_t* errorCode);
using SetPowerOffTimeFn = int(ORV_STDCALL*)(uint32_t time);
using SetPowerSaveTimeFn = int(ORV_STDCALL*)(uint32_t time);
using ReadPushButtonFn = int(ORV_STDCALL*)(ButtonStatus*);
using InitialButtonFn = int(ORV_STDCALL*)(ButtonInfo*);
using SendEdgeDataFn = int(ORV_STDCALL*)(const uint16_t* record, uint32_t kind);
using WriteFlashRAMDataFn = int(ORV_STDCALL*)(const uint8_t* data, uint32_t size, uint32_t blockMode);
using ReadScanExFn = int(ORV_STDCALL*)(void* record);
using GetBackImageFn = int(ORV_STDCALL*)(uint8_t* buffer, uint32_t size);
using LampFn = int(ORV_STDCALL*)();

// WriteFlashRAMData's block mode that sends the whole image in one SEND.
constexpr uint32_t kFlashWholeImage = 0xFF;
// GetScannerStatus's one-byte form of the API lock time-out (2000).
constexpr uint8_t kStatusLockTimeout = 150;

}  // namespace orv::kestrel
