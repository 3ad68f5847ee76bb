// The thin layer over robin.dll: connects the unit and turns every failed
// call into a one-byte device status (0 = success).
#pragma once

#include <cstdint>
#include <memory>

#include "DeviceClock.h"
#include "LLDDll.h"

namespace glassbed {

class CLLDCtrl {
public:
    explicit CLLDCtrl(IDeviceClock& clock) : m_clock(clock) {}
    ~CLLDCtrl();
    CLLDCtrl(const CLLDCtrl&) = delete;
    CLLDCtrl& operator=(const CLLDCtrl&) = delete;

    // Loads robin, finds the unit (by name, once more after 3000 ms, then by
    // "\\.\usbscan%d" when "EnableFindScannerLoop" is on), initialises driver
    // and unit. 0, or an ISIS code, or 251 when the driver does not start.
    int Init(const char* deviceName);
    // Ends the driver when it was started, unless another controller of this
    // process started it too and has not ended (the unit's driver keeps one
    // scanner object per process: the last controller ends it), and frees
    // robin; the holder stays.
    void Uninit();
    bool HasDriver() const { return m_lld != nullptr; }

    uint8_t GetScannerAbilityEx(orv::ScannerAbility* ability);
    uint8_t SetScanParameter(orv::ScanParameter* parameter);
    uint8_t GetScanParameter(orv::ScanParameter* parameter);
    uint8_t DoCalibration();
    uint8_t GetCalibrationStatus(uint32_t* status);
    uint8_t StartScanEx(void* eightZeroBytes);
    // A FALSE read answers the unit's status, or kStatusNotRead where that is
    // 0: nothing was read either way.
    uint8_t ReadScan(uint8_t* status, uint8_t* buffer, uint32_t bytes);
    uint8_t StopScanEx(void* eightZeroBytes);
    uint8_t GetDataStatus(DataStatus* status);
    uint8_t ReadPushButton(void* record);
    uint8_t SetSecondGamma(const uint16_t* table, uint32_t channel, uint32_t entries);
    uint8_t SetPowerOffTime(uint16_t time);

    // The unit's status byte after a failed call; 251 when it cannot be read.
    uint8_t ReadDeviceStatus();

    bool found() const { return m_found != 0; }
    bool initialized() const { return m_initialized != 0; }
    bool scanning() const { return m_scanning != 0; }
    void clear_scanning() { m_scanning = 0; }

private:
    // The pattern of every wrapper: 1 before the unit was found, 251 before
    // the driver started, 0 when the call answers TRUE, else the unit's status.
    // An unbound entry counts as a failed call.
    template <typename Fn, typename... Args>
    uint8_t Call(Fn entry, Args... args) {
        if (!m_found) return kNotFound;
        if (!m_initialized) return kNotInitialised;
        if (entry != nullptr && entry(args...)) return 0;
        return ReadDeviceStatus();
    }

    static constexpr uint8_t kNotFound = 1;
    static constexpr uint8_t kNotInitialised = 251;

    IDeviceClock& m_clock;
    std::unique_ptr<CLLDDll> m_lld;
    uint8_t m_found = 0;
    uint8_t m_initialized = 0;
    uint8_t m_scanning = 0;
};

}  // namespace glassbed
