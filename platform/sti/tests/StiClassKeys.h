// Test fixtures of the imaging device class keys that the STI layer lists and
// the ISIS core classifies. The keys are shared by the prefix: tests that use
// them run alone.
#pragma once

#include <string>

namespace orvtest {

// Keeps the class key's devices and puts them back when it ends; starts empty
// when asked to.
class StiClassKeys {
public:
    explicit StiClassKeys(bool startEmpty = true);
    ~StiClassKeys();
    StiClassKeys(const StiClassKeys&) = delete;
    StiClassKeys& operator=(const StiClassKeys&) = delete;

    static void Clear();
};

// One subkey NNNN of the imaging device class. Values left empty (or null)
// are not written; a device without description is no STI device.
struct StiDeviceKey {
    std::string instance = "0000";
    std::string description;                       // "DriverDesc"
    std::string provider = "Norvi Electronics Inc.";  // "ProviderName"
    std::string vendor = "Norvi Electronics Inc.";    // "Vendor"
    std::string friendlyName;                      // "FriendlyName"; empty: the description
    std::string stiVendor, stiLocalName;           // what STI reports in their place
    std::string deviceId;                          // "DeviceID"
    std::string isisDriverName;                    // "DeviceData\ISISDriverName"
    std::string escapeName;                        // "DeviceData\EscapeName"

    void Write() const;
};

// The class key path of an instance below HKLM.
std::string StiClassKeyPath(const std::string& instance);

}  // namespace orvtest
