/*
 * Drives one flatbed unit through CLLDCtrl and turns its status bytes into ISIS codes. For each
 * page the calls follow in order: set_scanparam, tell_scanner, calibration, scan_start, read or
 * backward_read, scan_end. m_info holds the current page's parameters and is also what the next
 * page is compared with to decide on a calibration, while m_remaining_lines counts down as lines
 * arrive. The calls that run a page on the unit hold m_lock, and a stop request is noticed between
 * two device reads. In simulation the unit is not used.
 */
#include "FlatbedScanner.h"

#include <cstring>
#include <new>
#include <vector>

#include "DeviceStatusMap.h"
#include "DeviceTexts.h"
#include "FlatbedSettings.h"
#include "GlassbedFolder.h"
#include "InfoLog.h"
#include "LineMirror.h"
#include "ScanParameterRules.h"
#include "orv/IsisErrors.h"

using orv::LogError;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

constexpr uint32_t kGammaEntries = 65536;
constexpr int kPowerOffLine = 313;  // where the power-off flag read reports its failure

// The 8 zero bytes StartScanEx and StopScanEx are given.
struct ScanControlBlock {
    uint8_t bytes[8] = {};
};

}  // namespace

// No resolution is known yet, so the lines per read are worked out for 0 dpi; tell_scanner
// replaces the value once it has sent a page's parameters.
CFlatbedScanner::CFlatbedScanner(IDeviceClock& clock)
    : m_clock(clock), m_read_line(LinesPerRead(0, PfsInt(kReadLineKey, kReadLineDefault))) {}

CFlatbedScanner::~CFlatbedScanner() = default;

// A device name wins over the simulation flag. Without a name, simulation comes next, then a
// search by CLLDCtrl if PFS.ini allows it, and otherwise the answer is kNoDevice.
int CFlatbedScanner::Init(const char* deviceName, BOOL simulation) {
    LogTrace("CFlatbedScanner::Init(%s) start", deviceName ? deviceName : "");
    CLLDCtrl* ctrl = new (std::nothrow) CLLDCtrl(m_clock);
    if (ctrl == nullptr) {
        LogError("No mem");
        return isis::kOutOfMemory;
    }
    // Deletes the control object of an earlier Init, if there was one.
    m_lldctrl.reset(ctrl);

    if (deviceName != nullptr && deviceName[0] != '\0') {
        const int result = m_lldctrl->Init(deviceName);
        if (result != 0) {
            LogError("m_lldctrl->Init() error %d", result);
            return result;
        }
        LogTrace("CFlatbedScanner::Init() end");
        return 0;
    }

    LogTrace("device_name is empty");
    // Only the low byte of the flag counts, and that byte is what m_simulation keeps: 1 turns
    // simulation on, 0x100 does not.
    if ((simulation & 0xFF) != 0) {
        LogTrace("Simulation");
        m_simulation = static_cast<uint8_t>(simulation);
        LogTrace("CFlatbedScanner::Init() end");
        return 0;
    }
    if (PfsInt(kFindScannerLoopKey, 0) != 0) {
        const int result = m_lldctrl->Init(nullptr);
        if (result != 0) LogError("m_lldctrl->Init() error %d", result);
        return result;
    }
    LogError("PIX_ERR_CANTFIND");
    return isis::kNoDevice;
}

int CFlatbedScanner::set_scanparam(const FlatbedScanSettings* request) {
    LogTrace("CFlatbedScanner::set_scanparam() start");
    if (m_simulation) return 0;
    // A unit of 0 or less cannot turn lengths into lines.
    if (request == nullptr || request->unit <= 0) return isis::kBadArgument;
    // The old parameters are copied before m_info is overwritten, because IsCalibration compares
    // the two. SkipCalibration is therefore set last, after that comparison.
    const orv::ScanParameter previous = m_info;
    m_info = MakeScanParameter(*request);
    m_unit = request->unit;
    // Marks a front side. scan_end clears the mark, so a tell_scanner call without a new
    // set_scanparam in between programs the back side.
    m_new_param = 1;
    m_remaining_lines = LinesOfSide(m_info.Length, m_info.YRes, m_unit);
    m_info.SkipCalibration = IsCalibration(previous) ? 0 : 1;
    LogTrace("CFlatbedScanner::set_scanparam() end");
    return 0;
}

// The three reasons are tested one after another without an early return, so that the log shows
// each one that applies.
bool CFlatbedScanner::IsCalibration(const orv::ScanParameter& previous) {
    LogTrace("CFlatbedScanner::IsCalibration() start");
    bool calibrate = false;
    if (AreaOrDepthChanged(previous, m_info)) {
        LogTrace("mode is changed.");
        LogTrace("old.BitsPerPixel is %d, m_info.BitsPerPixel is %d", previous.BitsPerPixel, m_info.BitsPerPixel);
        LogTrace("old.XRes is %d, m_info.XRes is %d", previous.XRes, m_info.XRes);
        LogTrace("old.YRes is %d, m_info.YRes is %d", previous.YRes, m_info.YRes);
        LogTrace("area is changed.");
        calibrate = true;
    }
    const uint32_t now = m_clock.Now();
    if (CalibrationIntervalPassed(now, m_calibration_time)) {
        LogTrace("mode is changed.");
        // The unsigned difference stays right when the clock wraps: with now at 100 and the last
        // time at 4294967200 it is 196.
        LogTrace("%d [ms]", static_cast<int>(now - m_calibration_time));
        calibrate = true;
    }
    if (AlwaysDoCalibration()) {
        LogTrace("lld always do calibration");
        calibrate = true;
    }
    LogTrace("CFlatbedScanner::IsCalibration() end");
    return calibrate;
}

// Sends the parameters for the side that m_new_param selects. For a front side the gamma table
// goes first, and a refusal there keeps the parameters from being sent.
int CFlatbedScanner::tell_scanner() {
    LogTrace("CFlatbedScanner::tell_scanner() start");
    if (m_simulation) return 0;
    mfc::CSingleLock lock(&m_lock, TRUE);
    if (m_lldctrl == nullptr) return isis::kNoDevice;

    if (m_new_param) {
        const int gamma = set_second_gamma();
        if (gamma != 0) return gamma;
        LogTrace("ScanMode:%d", m_info.ScanMode);
        LogTrace("BitsPerPixel:%d", m_info.BitsPerPixel);
        LogTrace("Left:%d", m_info.Left);
        LogTrace("Top:%d", m_info.Top);
        LogTrace("Width:%d", m_info.Width);
        LogTrace("Length:%d", m_info.Length);
        LogTrace("XRes:%d", m_info.XRes);
        LogTrace("YRes:%d", m_info.YRes);
        const uint8_t status = m_lldctrl->SetScanParameter(&m_info);
        if (status != 0) {
            LogError("m_lldctrl->SetScanParameter(1) error %d", status);
            return MapDeviceStatus(status, isis::kDeviceParameterError);
        }
        // Set only after the unit has accepted the parameters, since the number depends on the
        // resolution; both read methods split the page by it.
        m_read_line = LinesPerRead(m_info.XRes, PfsInt(kReadLineKey, kReadLineDefault));
        if (m_info.XRes >= kOneLineFromDpi) LogTrace("get_read_line() return 1");
        else LogTrace("get_read_line() return %d", m_read_line);
    } else {
        // The back side is derived into a local record and m_info keeps the front side, so the
        // next page is compared with front-side values. The line count is set again because
        // reading the front has used it up.
        orv::ScanParameter back = MakeBackSideParameter(m_info, PfsInt(kBackScanModeKey, 0) != 0);
        m_remaining_lines = LinesOfSide(back.Length, back.YRes, m_unit);
        const uint8_t status = m_lldctrl->SetScanParameter(&back);
        if (status != 0) {
            LogError("m_lldctrl->SetScanParameter(2) error %d", status);
            return MapDeviceStatus(status, isis::kDeviceParameterError);
        }
    }
    LogTrace("CFlatbedScanner::tell_scanner() end");
    return 0;
}

// Takes no lock and does not test m_lldctrl: tell_scanner has done both before it calls. The same
// table goes to each channel that the pixel depth needs, and the first refusal ends the loop with
// the earlier channels already written. The table must hold kGammaEntries values.
int CFlatbedScanner::set_second_gamma() {
    if (m_simulation) return 0;
    std::vector<uint16_t> table;
    try {
        table = MakeSecondGamma();
    } catch (const std::bad_alloc&) {
        return isis::kOutOfMemory;
    }
    for (uint32_t channel : GammaChannels(m_info.BitsPerPixel)) {
        const uint8_t status = m_lldctrl->SetSecondGamma(table.data(), channel, kGammaEntries);
        if (status != 0) {
            LogError("m_lldctrl->SetSecondGamma() error %d", status);
            return MapDeviceStatus(status, isis::kDeviceParameterError);
        }
    }
    return 0;
}

// Needs the SkipCalibration value that set_scanparam worked out, so it has to run after it. The
// unit's own state is asked for first, even when no calibration is due.
int CFlatbedScanner::calibration() {
    LogTrace("CFlatbedScanner::calibration() start");
    if (m_simulation) return 0;
    mfc::CSingleLock lock(&m_lock, TRUE);
    if (m_lldctrl == nullptr) return isis::kNoDevice;
    LogTrace(m_info.SkipCalibration == 1 ? "SKIP Calibration" : "Calibration");

    uint32_t calibrationStatus = 0;
    uint8_t status = m_lldctrl->GetCalibrationStatus(&calibrationStatus);
    if (status != 0) {
        LogError("m_lldctrl->GetCalibrationStatus error %d", status);
        std::memset(&m_info, 0, sizeof(m_info));
        return MapDeviceStatus(status, isis::kDeviceParameterError);
    }
    // The unit may ask for a calibration itself (status 2) although none is due.
    if (m_info.SkipCalibration == 0 || calibrationStatus == 2) {
        status = m_lldctrl->DoCalibration();
        if (status != 0) {
            LogError("m_lldctrl->DoCalibration error %d", status);
            // An all-zero record makes the next page calibrate.
            std::memset(&m_info, 0, sizeof(m_info));
            return MapDeviceStatus(status, isis::kCalibrationFailed);
        }
        // Noted only after a success, so the interval that IsCalibration tests runs from the last
        // calibration that worked.
        m_calibration_time = m_clock.Now();
    }

    // This query only feeds the log. Its failure does not fail the calibration, and the values
    // then logged come from a record that started as zeros.
    DataStatus data{};
    status = m_lldctrl->GetDataStatus(&data);
    if (status != 0) LogError("m_lldctrl->GetDataStatus(&s) error %d", status);
    LogTrace("MagnifiedLength is %d", static_cast<int>(data.MagnifiedLength));
    LogTrace("MagnifiedWidth is %d", static_cast<int>(data.MagnifiedWidth));
    LogTrace("ScanDataAvailable is %d", static_cast<int>(data.ScanDataAvailable));
    LogTrace("CFlatbedScanner::calibration() end");
    return 0;
}

// A failure is returned without any cleaning up here; the caller is expected to call scan_end, as
// CalibrateAndStart does.
int CFlatbedScanner::scan_start() {
    LogTrace("CFlatbedScanner::scan_start() start");
    if (m_simulation) return 0;
    mfc::CSingleLock lock(&m_lock, TRUE);
    if (m_lldctrl == nullptr) return isis::kNoDevice;
    ScanControlBlock block;
    const uint8_t status = m_lldctrl->StartScanEx(&block);
    if (status != 0) {
        LogError("m_lldctrl->StartScanEx error %d", status);
        return MapDeviceStatus(status, isis::kDeviceParameterError);
    }
    LogTrace("CFlatbedScanner::scan_start() end");
    return 0;
}

// The caller holds m_lock, has tested m_lldctrl and provides room for sync times lines bytes: 16
// lines of 2552 bytes ask for 40832. Only the call's own status is returned; the separate device
// status is dropped.
uint8_t CFlatbedScanner::ReadLines(uint8_t* destination, int32_t lines, int32_t sync) {
    uint8_t deviceStatus = 0;
    return m_lldctrl->ReadScan(&deviceStatus, destination, static_cast<uint32_t>(sync) * static_cast<uint32_t>(lines));
}

// Asked before each device read, so a stop takes effect after at most one more block of lines. A
// cancel reported by the callback is turned into a stop request, and while a stop is requested the
// callback is not asked again.
bool CFlatbedScanner::StopNow() {
    if (!stop_requested() && m_cancel_check && m_cancel_check()) {
        LogTrace("CFlatbedScanner: the application cancelled the page");
        request_stop();
    }
    return stop_requested();
}

// The line count stays at what was not read, and the scan is still open, so the caller has to end
// it with scan_end.
int CFlatbedScanner::ReadStopped() {
    LogTrace("CFlatbedScanner: read stopped, %d lines not read", m_remaining_lines);
    return isis::kCancelled;
}

// Fills the image from the top in split.count reads of split.perCall lines and one read for the
// rest. With a count of 6, 16 lines per call and a rest of 4, the loop moves p by 96 lines and the
// last read brings 4.
int CFlatbedScanner::read(orv::IOrvImage* image) {
    LogTrace("CFlatbedScanner::read() start");
    if (m_simulation) return isis::kNoImageData;
    mfc::CSingleLock lock(&m_lock, TRUE);
    if (image == nullptr) return isis::kBadArgument;
    if (m_lldctrl == nullptr) return isis::kNoDevice;
    const ReadSplit split = SplitRead(m_remaining_lines, image->get_length(), m_read_line);
    const int32_t sync = image->get_sync();
    uint8_t* p = image->get_data();
    for (int32_t i = 0; i < split.count; ++i) {
        if (StopNow()) return ReadStopped();
        const uint8_t status = ReadLines(p, split.perCall, sync);
        if (status != 0) {
            LogError("m_lldctrl->ReadScan error(1) %d", status);
            return MapDeviceStatus(status, isis::kDeviceParameterError);
        }
        // Counted down only after a successful read, so after an error or a stop the value still
        // tells how many lines are missing.
        m_remaining_lines -= split.perCall;
        p += static_cast<ptrdiff_t>(sync) * split.perCall;
    }
    if (split.rest > 0) {
        if (StopNow()) return ReadStopped();
        const uint8_t status = ReadLines(p, split.rest, sync);
        if (status != 0) {
            LogError("m_lldctrl->ReadScan error(2) %d", status);
            return MapDeviceStatus(status, isis::kDeviceParameterError);
        }
        m_remaining_lines -= split.rest;
    }
    LogTrace("CFlatbedScanner::read() end");
    return 0;
}

// Reads blocks in the unit's order into a bounce buffer and places them from the bottom of the
// image upwards, which turns the page by 180 degrees without a second full-page buffer.
int CFlatbedScanner::backward_read(orv::IOrvImage* image) {
    LogTrace("CFlatbedScanner::backward_read() start");
    if (m_simulation) return 0;
    mfc::CSingleLock lock(&m_lock, TRUE);
    if (image == nullptr) return isis::kBadArgument;
    if (m_lldctrl == nullptr) return isis::kNoDevice;
    const ReadSplit split = SplitRead(m_remaining_lines, image->get_length(), m_read_line);
    const int32_t sync = image->get_sync();
    const int32_t bpp = image->get_bpp();
    const bool colour = bpp == 24;
    const size_t bounceBytes = static_cast<size_t>(sync) * static_cast<size_t>(split.perCall);
    // Sized for one full read, which also has to hold the shorter rest. With no full reads to size
    // it by, at least one byte is still allocated.
    std::unique_ptr<uint8_t[]> bounce(new (std::nothrow) uint8_t[bounceBytes ? bounceBytes : 1]());
    if (!bounce) return isis::kOutOfMemory;

    uint8_t* data = image->get_data();
    int32_t bottom = split.lines - 1;  // the image line that receives the next read's first line
    for (int32_t i = 0; i < split.count; ++i) {
        if (StopNow()) return ReadStopped();
        const uint8_t status = ReadLines(bounce.get(), split.perCall, sync);
        if (status != 0) {
            LogError(colour ? "m_lldctrl->ReadScan() error %d (3)" : "m_lldctrl->ReadScan() error %d (1)", status);
            return MapDeviceStatus(status, isis::kDeviceParameterError);
        }
        PlaceLinesTurned(data, sync, bottom, bounce.get(), split.perCall, bpp);
        m_remaining_lines -= split.perCall;
        bottom -= split.perCall;
    }
    if (split.rest > 0) {
        if (StopNow()) return ReadStopped();
        const uint8_t status = ReadLines(bounce.get(), split.rest, sync);
        if (status != 0) {
            LogError(colour ? "m_lldctrl->ReadScan() error %d (4)" : "m_lldctrl->ReadScan() error %d (2)", status);
            return MapDeviceStatus(status, isis::kDeviceParameterError);
        }
        PlaceLinesTurned(data, sync, bottom, bounce.get(), split.rest, bpp);
        m_remaining_lines -= split.rest;
    }
    LogTrace("CFlatbedScanner::backward_read() end");
    return 0;
}

// Answers 0 on every path; problems with stopping are only logged. Calling it without a running
// scan is allowed and sends nothing to the unit.
int CFlatbedScanner::scan_end() {
    LogTrace("CFlatbedScanner::scan_end() start");
    if (m_simulation) return 0;
    mfc::CSingleLock lock(&m_lock, TRUE);
    if (m_lldctrl == nullptr || !m_lldctrl->found()) {
        LogError("m_lldctrl->StopScanEx error %d", kStatusNoDevice);
    } else if (!m_lldctrl->initialized()) {
        LogError("m_lldctrl->StopScanEx error %d", kStatusMissing);
    } else if (m_lldctrl->scanning()) {
        // Cleared before the stop is sent, so that a second scan_end does not stop the unit again,
        // even when this stop fails.
        m_lldctrl->clear_scanning();
        ScanControlBlock block;
        const uint8_t status = m_lldctrl->StopScanEx(&block);
        if (status != 0) LogError("m_lldctrl->StopScanEx error %d", status);
    }
    // Reached whether or not a scan was running, so the next tell_scanner is taken for the back
    // side unless set_scanparam comes first.
    m_new_param = 0;
    LogTrace("CFlatbedScanner::scan_end() end");
    return 0;
}

int CFlatbedScanner::get_button_info(BUTTONINFO* info) {
    if (m_simulation) return 0;
    mfc::CSingleLock lock(&m_lock, TRUE);
    if (info == nullptr) return isis::kBadArgument;
    // Cleared before the try below, so that a skipped read reports neither button as pressed while
    // still answering 0.
    info->button2 = info->button3 = 0;
    // Only a try: a reader on another thread at this moment makes this read do nothing.
    mfc::CSingleLock buttons(&m_button_mutex);
    if (!buttons.Lock(0)) {
        LogTrace("Do nothing in get_button_info(BUTTONINFO &info)");
        return 0;
    }
    if (m_lldctrl == nullptr) return isis::kNoDevice;
    uint8_t record[16] = {};  // the older interface fills 3 bytes
    const uint8_t status = m_lldctrl->ReadPushButton(record);
    if (status != 0) return MapDeviceStatus(status, isis::kLibraryLoadFailed);
    orv::RobinButton button;
    // Copied rather than cast, because a byte array need not have the structure's alignment. Bytes
    // that the device did not fill are zero from the initialisation above.
    std::memcpy(&button, record, sizeof(button));
    *info = DecodeButtons(button);
    return 0;
}

// Reports no error: without a control object, or when the call fails, the record is all zeros. The
// second memset discards whatever a failed call may have written. Callers therefore see a counter
// or time of 0 and cannot tell it from a real 0.
orv::ScannerAbility CFlatbedScanner::ReadAbility() {
    orv::ScannerAbility ability;
    std::memset(&ability, 0, sizeof(ability));
    if (m_lldctrl == nullptr || m_lldctrl->GetScannerAbilityEx(&ability) != 0)
        std::memset(&ability, 0, sizeof(ability));
    return ability;
}

// The texts fill the caller's whole buffer (size bytes): the text, then zeros.
// The firmware texts read the unit under the device lock; the serial number does not.
template <size_t Size>
char* CFlatbedScanner::AbilityText(char* out, bool locked, void (*text)(const orv::ScannerAbility&, char (&)[Size])) {
    // Size comes from the array type that the text function takes, while out is a bare pointer, so
    // the caller must provide at least that many bytes. In simulation the text stays empty.
    std::memset(out, 0, Size);
    if (m_simulation) return out;
    // With locked false the object is created without taking the lock, so one body serves both
    // kinds of text.
    mfc::CSingleLock lock(&m_lock, locked);
    char buffer[Size] = {};
    text(ReadAbility(), buffer);
    std::memcpy(out, buffer, Size);
    return out;
}

char* CFlatbedScanner::get_firmware_version(char* out) { return AbilityText(out, true, FirmwareText); }

char* CFlatbedScanner::get_firmware_version_v1(char* out) { return AbilityText(out, true, FirmwareTextFirstForm); }

char* CFlatbedScanner::get_serial_number(char* out) {
    if (!m_simulation) LogTrace("CFlatbedScanner::get_serial_number() start");
    AbilityText(out, false, SerialNumberText);
    if (!m_simulation) LogTrace("CFlatbedScanner::get_serial_number() end %s", out);
    return out;
}

uint32_t CFlatbedScanner::get_total_counter() {
    if (m_simulation) return 0;
    return ReadAbility().TotalCounter;
}

uint32_t CFlatbedScanner::get_power_off_time() {
    if (m_simulation) return 0;
    return ReadAbility().PowerOffTime;
}

// Simulation answers 1 and a failed query 0. Otherwise the answer is the masked flag itself, so
// treat any nonzero value as yes.
uint8_t CFlatbedScanner::is_power_off_available() {
    if (m_simulation) return 1;
    orv::ScanParameter parameter;
    std::memset(&parameter, 0, sizeof(parameter));
    // A missing control object is given a status of its own, so that it takes the same logged path
    // as a failed call.
    const uint8_t status = m_lldctrl ? m_lldctrl->GetScanParameter(&parameter) : kStatusNoDevice;
    if (status != 0) {
        LogError("m_lldctrl->GetScanParameter(&sp) error %d %d %s", status, kPowerOffLine, "FlatbedScanner");
        return 0;
    }
    return parameter.ExtendedFlags & orv::kScanParameterReported;
}

}  // namespace glassbed
