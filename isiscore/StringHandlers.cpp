// PIX_DRV_GET_STRING: the model name of the combined device and the texts of
// error codes, which the host scanner's driver knows better than the kit.
#include <cstring>
#include <string>

#include "ConfigText.h"
#include "CoreConfig.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "MessageHandlers.h"
#include "ScannerInformation.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "SourceName.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr int kModelNameId = -150;
constexpr int kLowestDriverStringId = -199;  // below: the text of an error code
constexpr int kNameChars = 128;              // the caller's buffer, terminator included
constexpr uint32_t kPlainCodeHighWord = 0xFFFF;
constexpr const char* kMakerPrefix = "Norvi ";

int StringId(LONG p1) {
    const uint32_t value = static_cast<uint32_t>(p1);
    return (value >> 16) == kPlainCodeHighWord ? static_cast<int16_t>(value & 0xFFFF)
                                               : static_cast<int16_t>(value >> 16);
}

// Asks the feeder for an error text: its result (logged when an error). The
// buffer is emptied first: whatever the caller left in it is no text of the
// feeder's.
int FeederErrorText(IOrvHopper* feeder, LONG code, char* buffer) {
    buffer[0] = '\0';
    const int result = feeder ? feeder->DrvSend(PIX_DRV_GET_STRING, code, static_cast<LONG>(reinterpret_cast<LONG_PTR>(buffer)))
                              : kBadArgument;
    if (result != 0) LogError("error %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
    return result;
}

// The model name into a buffer of 128 characters; its length, or an error.
int GetModelName(CISIS* core, char* buffer, BYTE* passOn) {
    LogTrace("[CISIS]CISIS::GetModelName start");
    if (buffer == nullptr) {
        LogError("p is NULL %s %d", ORV_SOURCE_NAME, __LINE__);
        return 0;
    }
    *passOn = 0;
    std::string name;
    if (SimulationValue() != 0) {
        LogTrace("Simulation Mode");
        char driverName[kNameChars] = {};
        if (IOrvPxnServices* services = core->Services()) {
            services->GetDriverProfileString("FeederDriverName", "", driverName, kNameChars);
            driverName[kNameChars - 1] = '\0';
        }
        name = std::string(kMakerPrefix) + InsertSeriesHyphen(driverName) + " " + CoreConfig().with_flatbed();
    } else {
        COrvScannerInformation* information = core->ScannerInformation();
        if (information == nullptr) return kNoDevice;
        char copied[kNameChars] = {};
        information->CopyName(copied, kNameChars);
        copied[kNameChars - 1] = '\0';
        name = copied;
        LogTrace("DriverName is %s", name.empty() ? "NULL" : name.c_str());
        if (name.empty()) {
            LogError("feeder is not connected");
            return kFeederNotConnected;
        }
    }
    // A long host driver name must not run past the caller's buffer.
    if (name.size() > kNameChars - 1) name.resize(kNameChars - 1);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    LogTrace("[CISIS]CISIS::GetModelName end");
    return static_cast<int>(name.size());
}

}  // namespace

ORV_MESSAGE_HANDLER(OnDrvGetString) {
    LogTrace("[CISIS]CISIS::OnDrvGetString start");
    const int id = StringId(p1);
    if (core->IsScanning()) {
        LogTrace("Scanning...");
        return 0;
    }
    char* buffer = reinterpret_cast<char*>(static_cast<LONG_PTR>(p2));
    if (id == kModelNameId) return GetModelName(core, buffer, passOn);
    if (id >= kLowestDriverStringId || buffer == nullptr) return 0;

    // A failing feeder leaves the text to the kit.
    IOrvHopper* feeder = core->GetFeeder();
    if (FeederErrorText(feeder, p1, buffer) != 0) return 0;
    if (buffer[0] != '\0') {
        *passOn = 0;
        return 0;
    }
    LogTrace("empty! error code is 0x%x", static_cast<unsigned>(p1));
    if ((static_cast<uint32_t>(p1) >> 16) != kPlainCodeHighWord) {
        const LONG plain = static_cast<int16_t>(static_cast<uint32_t>(p1) >> 16);
        if (FeederErrorText(feeder, plain, buffer) == 0 && buffer[0] != '\0') {
            *passOn = 0;
            return 0;
        }
    }
    *passOn = 0;
    return next->HandleMessage(msg, p1, p2);
}

}  // namespace orv::core
