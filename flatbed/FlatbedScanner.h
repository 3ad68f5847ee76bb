// The flatbed scan control's one device object: everything Glassbed asks of
// the flatbed unit goes through it, over the older low-level driver interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "ButtonInfo.h"
#include "DeviceClock.h"
#include "FlatbedScanSettings.h"
#include "LLDCtrl.h"
#include "mfc/SyncObjects.h"
#include "orv/OrvImage.h"
#include "orv/RobinRecords.h"

namespace glassbed {

class CFlatbedScanner {
public:
    explicit CFlatbedScanner(IDeviceClock& clock = SystemClock());
    ~CFlatbedScanner();
    CFlatbedScanner(const CFlatbedScanner&) = delete;
    CFlatbedScanner& operator=(const CFlatbedScanner&) = delete;

    // A device name connects the unit; without one the object simulates when
    // asked to, else searches the unit when "EnableFindScannerLoop" is on.
    int Init(const char* deviceName, BOOL simulation);

    // Per page, in this order: the request, parameters and gamma, calibration,
    // the scan, the reads, the end. After scan_end, tell_scanner prepares the
    // back-side pass.
    int set_scanparam(const FlatbedScanSettings* request);
    int tell_scanner();
    int calibration();
    int scan_start();
    int read(orv::IOrvImage* image);           // top-down
    int backward_read(orv::IOrvImage* image);  // turned by 180 degrees
    int scan_end();

    // A stop asked for from any thread: the reads of the current page end
    // at their next piece with -4526 until clear_stop. Takes no lock (a read
    // holds the device lock).
    void request_stop() { InterlockedExchange(&m_stop, 1); }
    bool stop_requested() const { return m_stop != 0; }
    void clear_stop() { InterlockedExchange(&m_stop, 0); }
    // Asked as well between the pieces of a read, on the reading thread: a
    // cancel that reaches no one else while the page is read (the
    // application's, which the kit's scan thread serves only after the page).
    // A true answer becomes a stop. Set and cleared by the reader; empty asks nothing.
    using CancelCheck = std::function<bool()>;
    void set_cancel_check(CancelCheck check) { m_cancel_check = std::move(check); }

    int get_button_info(BUTTONINFO* info);
    // The scan stage marks the end of its scan by taking the button mutex and
    // keeping it until its thread ends (then abandoned, which a later taker
    // counts as free). Waits at most `timeout` ms; FALSE when not taken.
    BOOL take_button_mutex(DWORD timeout) { return m_button_mutex.Lock(timeout); }

    // Texts into the caller's buffer (8, 8 and 24 bytes), which is returned.
    char* get_firmware_version(char* out);
    char* get_firmware_version_v1(char* out);
    char* get_serial_number(char* out);
    uint32_t get_total_counter();
    uint32_t get_power_off_time();
    uint8_t is_power_off_available();

    // The low-level layer (null before Init); its owner ends it before deleting this object.
    CLLDCtrl* lldctrl() { return m_lldctrl.get(); }
    bool is_simulation() const { return m_simulation != 0; }

    // The current page's front-side record and the lines still to read.
    const orv::ScanParameter& scan_parameter() const { return m_info; }
    int32_t remaining_lines() const { return m_remaining_lines; }
    int32_t read_line() const { return m_read_line; }

private:
    bool IsCalibration(const orv::ScanParameter& previous);
    int set_second_gamma();
    // The older interface's ability record, zeroed when the read fails.
    orv::ScannerAbility ReadAbility();
    template <size_t Size>
    char* AbilityText(char* out, bool locked, void (*text)(const orv::ScannerAbility&, char (&)[Size]));
    uint8_t ReadLines(uint8_t* destination, int32_t lines, int32_t sync);
    int ReadStopped();
    // The stop of request_stop or of the cancel check.
    bool StopNow();

    IDeviceClock& m_clock;
    std::unique_ptr<CLLDCtrl> m_lldctrl;
    orv::ScanParameter m_info{};
    int32_t m_remaining_lines = 0;
    uint8_t m_new_param = 0;
    int32_t m_unit = 1200;
    int32_t m_read_line;
    uint32_t m_calibration_time = 0;
    mfc::CMutex m_button_mutex;
    mfc::CCriticalSection m_lock;
    uint8_t m_simulation = 0;
    volatile LONG m_stop = 0;
    CancelCheck m_cancel_check;
};

}  // namespace glassbed
