// The kit's ISIS entry: every message of every driver instance of the module
// arrives here with the data word of the instance's handle.
#include "SDKDriverBaseC.h"
#include "orv/IsisErrors.h"

using namespace orv;
using namespace orv::isis;
using orv::kit::SDKDriverBaseC;

namespace {
// Asks for the module that contains this function's own address, which gives the driver's module
// and not the host program. The reference count stays as it was, so nobody has to release the
// handle.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

int NewInstance(PixDrvData* data) {
    // A repeated PIX_DRV_NDRIVER keeps the existing instance and succeeds.
    if (data->driver) return kOk;
    SDKDriverBaseC* driver = nullptr;
    try {
        driver = NewSDKDriver();
    } catch (int code) {
        return code;
    } catch (...) {
        return kOutOfMemory;
    }
    if (!driver) return kOutOfMemory;
    driver->Attach(data, ThisModule());
    // Set before NewDriver runs, so that a message sent back through PixMain meanwhile finds the
    // instance. Both failure paths must therefore clear it before the delete.
    data->driver = driver;
    try {
        driver->NewDriver();
    } catch (int code) {
        data->driver = nullptr;
        delete driver;
        return code;
    } catch (...) {
        data->driver = nullptr;
        delete driver;
        return kOutOfMemory;
    }
    return kOk;
}
}  // namespace

extern "C" int32_t ORV_STDCALL PixMain(uint32_t dataWord, uint32_t message, int32_t p1, int32_t p2) {
    auto* data = reinterpret_cast<PixDrvData*>(static_cast<uintptr_t>(dataWord));
    const uint16_t msg = static_cast<uint16_t>(message & 0xFFFF);
    if (!data || data->size != sizeof(PixDrvData)) return kBadArgument;
    if (msg == PIX_DRV_NDRIVER) return NewInstance(data);
    auto* driver = static_cast<SDKDriverBaseC*>(data->driver);
    if (!driver) return kBadArgument;
    // No exception may leave this C entry: a thrown int is the ISIS code to return, anything else
    // becomes kOutOfMemory.
    try {
        switch (msg) {
        case PIX_DRV_SDRIVER:
            driver->StartDriver();
            return kOk;
        case PIX_DRV_EDRIVER: {
            // A code thrown by EndDriver is kept as the result, so that the instance is still
            // detached and deleted.
            int rc = kOk;
            try {
                driver->EndDriver();
            } catch (int code) {
                rc = code;
            }
            data->driver = nullptr;
            delete driver;
            return rc;
        }
        default:
            return driver->HandleMessage(dataWord, msg, p1, p2);
        }
    } catch (int code) {
        return code;
    } catch (...) {
        return kOutOfMemory;
    }
}
