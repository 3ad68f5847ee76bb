// pixdfltn.dll: loads, initialises and unloads ISIS driver modules and mini
// drivers, and its default message handler links drivers into a chain.
#include <windows.h>

#include <cstring>
#include <string>

#include "DriverSearch.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::isis;

namespace {
volatile LONG g_nextDriverId = 0;
constexpr int32_t kRuntimeValueValid = 1;  // what the kit runtime reports for a driver loaded here

PixDrvData* DataOf(uint32_t word) {
    auto* data = reinterpret_cast<PixDrvData*>(static_cast<uintptr_t>(word));
    return data && data->size == sizeof(PixDrvData) ? data : nullptr;
}

HMODULE ModuleOfAddress(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}

bool IsLifeCycle(uint16_t msg) {
    return msg == PIX_DRV_NDRIVER || msg == PIX_DRV_SDRIVER || msg == PIX_DRV_EDRIVER;
}

// A handle of this driver for a stack, page or zone, when no driver follows.
void FillOwnHandle(PixDrvData* data, int32_t p2, uint32_t kind) {
    auto* handle = reinterpret_cast<PixDrvHandle*>(static_cast<intptr_t>(p2));
    if (!handle) return;
    handle->entry = data->entry;
    handle->module = data->module;
    handle->data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
    handle->help = kind;
}
}  // namespace

// Ordinal 29: loads a driver module "<name>.pxn" (byEntry 0) or takes an
// entry point inside a module already loaded (byEntry 1).
extern "C" int32_t ORV_STDCALL PixDrvLoad(void*, const void* nameOrEntry, PixDrvHandle* handle, int32_t byEntry) {
    if (!nameOrEntry || !handle) return kBadArgument;
    std::memset(handle, 0, sizeof *handle);
    PixEntryFn entry = nullptr;
    HMODULE module = nullptr;
    std::string name;
    if (byEntry == kLoadByEntry) {
        entry = reinterpret_cast<PixEntryFn>(const_cast<void*>(nameOrEntry));
        module = ModuleOfAddress(nameOrEntry);
        name = "(entry)";
    } else {
        name = static_cast<const char*>(nameOrEntry);
        const std::string path = runtime::FindDriverModule(name);
        if (path.empty()) return kEmptyEntry;
        module = LoadLibraryA(path.c_str());
        if (!module) return kLibraryLoadFailed;
        entry = reinterpret_cast<PixEntryFn>(reinterpret_cast<void*>(GetProcAddress(module, "PixMain")));
        if (!entry) {
            FreeLibrary(module);
            return kLibraryLoadFailed;
        }
    }
    auto* data = new (std::nothrow) PixDrvData();
    if (!data) {
        if (byEntry != kLoadByEntry) FreeLibrary(module);
        return kOutOfMemory;
    }
    data->size = sizeof(PixDrvData);
    data->driverId = static_cast<uint16_t>(InterlockedIncrement(&g_nextDriverId));
    data->runtimeValue = kRuntimeValueValid;
    data->module = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
    data->entry = entry;
    data->loadedByName = byEntry != kLoadByEntry;
    std::snprintf(data->name, sizeof data->name, "%s", runtime::BaseName(name).c_str());
    handle->entry = entry;
    handle->module = data->module;
    handle->data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
    return kOk;
}

// Ordinal 70: the driver's start-up: PIX_DRV_NDRIVER, then PIX_DRV_SDRIVER.
extern "C" int32_t ORV_STDCALL PixDrvInitialize(PixDrvHandle* handle, void*, int32_t) {
    if (!handle || !handle->entry || !DataOf(handle->data)) return kBadArgument;
    PixDrvData* data = DataOf(handle->data);
    int32_t rc = handle->entry(handle->data, PIX_DRV_NDRIVER, 0, 0);
    if (rc != kOk) return rc;
    data->initialized = 1;
    rc = handle->entry(handle->data, PIX_DRV_SDRIVER, 0, 0);
    if (rc != kOk) {
        handle->entry(handle->data, PIX_DRV_EDRIVER, 0, 0);
        data->initialized = 0;
    }
    return rc;
}

// Ordinal 30: PIX_DRV_EDRIVER for an initialised driver, then the module is freed.
extern "C" int32_t ORV_STDCALL PixDrvUnload(PixDrvHandle* handle) {
    if (!handle) return kBadArgument;
    PixDrvData* data = DataOf(handle->data);
    if (!data) return kBadArgument;
    int32_t rc = kOk;
    if (data->initialized && handle->entry) rc = handle->entry(handle->data, PIX_DRV_EDRIVER, 0, 0);
    if (data->loadedByName && data->module) FreeLibrary(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(data->module)));
    data->size = 0;  // a stale handle is refused from now on
    delete data;
    std::memset(handle, 0, sizeof *handle);
    return rc;
}

// Ordinal 23: what a driver does not answer itself. PIX_DRV_SETNEXT links the
// next driver; while one is linked every other message goes on to it.
extern "C" int32_t ORV_STDCALL PixDefaultHandler(uint32_t dataWord, uint32_t message, int32_t p1, int32_t p2) {
    PixDrvData* data = DataOf(dataWord);
    if (!data) return kBadArgument;
    const uint16_t msg = static_cast<uint16_t>(message & 0xFFFF);
    switch (msg) {
    case PIX_DRV_SETNEXT: {
        const auto* next = reinterpret_cast<const PixDrvHandle*>(static_cast<intptr_t>(p1));
        if (next) data->next = *next;
        else std::memset(&data->next, 0, sizeof data->next);
        return kOk;
    }
    case PIX_DRV_GETNEXT: {
        auto* out = reinterpret_cast<PixDrvHandle*>(static_cast<intptr_t>(p1));
        if (!out) return kBadArgument;
        *out = data->next;
        return kOk;
    }
    case PIX_DRV_GETINST:
        if (!p2) return kBadArgument;
        *reinterpret_cast<uint32_t*>(static_cast<intptr_t>(p2)) = data->module;
        return kOk;
    default:
        break;
    }
    if (IsLifeCycle(msg)) return kOk;
    if (data->next.entry) return data->next.entry(data->next.data, msg, p1, p2);
    switch (msg) {
    case PIX_DRV_NSTACK: FillOwnHandle(data, p2, 1); return kOk;
    case PIX_DRV_NPAGE: FillOwnHandle(data, p2, 2); return kOk;
    case PIX_DRV_NZONE: FillOwnHandle(data, p2, 3); return kOk;
    default: break;
    }
    // A tag value passed on reaches nobody: accepted, so that the sender's
    // PIX_DRV_FORWARD does not fail; tag reads have no answer.
    if (msg == PIX_TAG_SET_ASCII || msg == PIX_TAG_SET_LONG || msg == PIX_TAG_SET_RATIONAL) return kOk;
    if (msg >= 0x300 && msg < 0x500) return kNoSuchTag;
    if (msg >= 0x500) return kOk;  // scan events end here when nobody follows
    return kNotSupported;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
