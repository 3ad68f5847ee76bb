// Entry points of the logging library orvinfolog.dll, as its callers bind them.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::infolog {

using LogHandle = uintptr_t;  // 0: logging is off for that module

// Library levels. The levelled log of the system maps its own levels onto these.
constexpr int kQueryFlag = 0x40000000;  // with a null text: "is this level on?"

// Record passed to OrvInfoRegisterModuleA/W before the settings dialog.
#pragma pack(push, 1)
struct ModuleRecord {
    uint32_t size;        // 16
    uint32_t instance;    // the registering module's instance handle
    uint32_t reserved;    // 0
    uint32_t owner;       // address of the registering object
};
#pragma pack(pop)
ORV_CHECK_SIZE(ModuleRecord, 16);

constexpr int kErrorAlreadyRegistered = 1242;
constexpr int kErrorCancelled = 1223;

using CreateInfoHandleFn = LogHandle(ORV_STDCALL*)(void* module);
using ReleaseInfoHandleFn = void(ORV_STDCALL*)(LogHandle handle);
using RemoveThreadNameFn = int(ORV_STDCALL*)(LogHandle handle, uint32_t threadId);
using ShowDialogFn = int(ORV_STDCALL*)(void* helpModule, void* parentWindow, uint16_t language, uint32_t flags);
using WriteLogAFn = int(ORV_STDCALL*)(LogHandle handle, const char* text, int level);
using WriteLogWFn = int(ORV_STDCALL*)(LogHandle handle, const wchar_t* text, int level);
using GetLogPathAFn = int(ORV_STDCALL*)(LogHandle handle, char* buffer, int size);
using GetLogPathWFn = int(ORV_STDCALL*)(LogHandle handle, wchar_t* buffer, int size);
using SetThreadNameAFn = int(ORV_STDCALL*)(LogHandle handle, const char* name, uint32_t threadId);
using SetThreadNameWFn = int(ORV_STDCALL*)(LogHandle handle, const wchar_t* name, uint32_t threadId);
using GetThreadNameAFn = int(ORV_STDCALL*)(LogHandle handle, char* buffer, int size, uint32_t threadId);
using GetThreadNameWFn = int(ORV_STDCALL*)(LogHandle handle, wchar_t* buffer, int size, uint32_t threadId);
using RegisterModuleAFn = int(ORV_STDCALL*)(const ModuleRecord* record);
using RegisterModuleWFn = int(ORV_STDCALL*)(const ModuleRecord* record);

}  // namespace orv::infolog
