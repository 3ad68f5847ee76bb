/*
 * Answers a small set of SCSI scanner commands with calls on a driver object. The three Exec
 * methods choose a handler by the first CDB byte; it returns good, a check condition with the
 * sense filled in, or a refusal that leaves the sense alone. A page takes LoadResource, SET
 * WINDOW, SCAN and then READ(10) calls: SCAN fetches the whole page into m_page, and the reads
 * hand it out from m_offset until a short one drops it.
 */
#include "ScannerInterface.h"

#include <algorithm>
#include <cstring>

#include "BigEndian.h"
#include "HostLog.h"
#include "ScsiCommands.h"

namespace wiahost {

namespace emu = orv::scsiemu;

namespace {

// A command with data length 0 has no buffer.
void CopyOut(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n) std::memcpy(to, from, n);
}

// The resolutions a window may ask for.
bool KnownResolution(uint32_t dpi) {
    static const uint32_t kResolutions[] = {100, 150, 200, 240, 300, 400, 600, 1200};
    return std::find(std::begin(kResolutions), std::end(kResolutions), dpi) != std::end(kResolutions);
}

constexpr uint8_t kCompositionGray = 2;   // 8 bits per pixel
constexpr uint8_t kCompositionColor = 5;  // 24 bits per pixel

}  // namespace

CScannerInterface::CScannerInterface(IWiaDriverLoader& loader) : m_loader(loader) { ResetSense(); }

CScannerInterface::~CScannerInterface() { UnloadResource(); }

// Bytes 0 and 7 are set even when there is no error, so REQUEST SENSE returns a well-formed block
// at any time.
void CScannerInterface::ResetSense() {
    std::memset(m_sense, 0, sizeof m_sense);
    m_sense[0] = scsi::kSenseValidCurrent;
    m_sense[7] = scsi::kSenseAdditionalLength;
}

int CScannerInterface::IllegalRequest(uint8_t code) {
    ResetSense();
    // In fixed-format sense data, byte 2 carries the sense key and byte 12 the additional code
    // that narrows it down.
    m_sense[2] = scsi::kSenseIllegalRequest;
    m_sense[12] = code;
    return emu::kCheckCondition;
}

bool CScannerInterface::LoadResource(const char* portName) {
    // Also gives back what an earlier load that failed halfway may have left in the loader.
    UnloadResource();
    m_pDriver = m_loader.Load(portName ? portName : "");
    return m_pDriver != nullptr;
}

void CScannerInterface::UnloadResource() {
    // The page goes before the driver object and the library that made it.
    m_page.reset();
    // Only cleared, not deleted: the object belongs to the loader.
    m_pDriver = nullptr;
    m_loader.Unload();
}

int CScannerInterface::ExecOut(const uint8_t* cdb, const uint8_t* data, uint32_t length) {
    switch (cdb[0]) {
    case scsi::kModeSelect6: return ModeSelect(cdb, data, length);
    case scsi::kScan: return Scan(cdb, data, length);
    case scsi::kSetWindow: return SetWindow(cdb, data, length);
    case scsi::kVendorD6: return VendorCommandD6(cdb, data, length);
    default: return emu::kRefused;
    }
}

int CScannerInterface::ExecIn(const uint8_t* cdb, uint8_t* data, uint32_t length) {
    switch (cdb[0]) {
    case scsi::kRequestSense: return RequestSense(cdb, data, length);
    case scsi::kInquiry: return Inquiry(cdb, data, length);
    case scsi::kRead10: return Read10(cdb, data, length);
    default: return emu::kRefused;
    }
}

int CScannerInterface::ExecNone(const uint8_t* cdb, int cdbLength) {
    switch (cdb[0]) {
    case scsi::kTestUnitReady: return TestUnitReady(cdb, cdbLength);
    case scsi::kObjectPosition: return ObjectPosition(cdb, cdbLength);
    default: return emu::kRefused;
    }
}

bool CScannerInterface::GetSense(uint8_t* destination, uint32_t length) {
    // Unlike RequestSense, this leaves the sense in place after copying it.
    CopyOut(destination, m_sense, std::min<uint32_t>(length, scsi::kSenseBytes));
    return true;
}

/* MODE SELECT(6): only the measurement unit 1/1200 inch is taken */
int CScannerInterface::ModeSelect(const uint8_t*, const uint8_t* data, uint32_t length) {
    // The length is tested before bytes 8 and 9 are read.
    if (length < scsi::kModeSelectMinimum) return IllegalRequest(scsi::kAscInvalidFieldInParameters);
    if (GetBe16(data + 8) != scsi::kMeasurementDivisor) return IllegalRequest(scsi::kAscInvalidFieldInParameters);
    return emu::kGood;
}

/* SCAN: the whole page at once */
int CScannerInterface::Scan(const uint8_t*, const uint8_t*, uint32_t) {
    // The old page goes first, so after a failed scan a READ gets a sequence error instead of
    // stale data.
    m_page.reset();
    if (m_pDriver == nullptr) return emu::kRefused;
    const int32_t hr = m_pDriver->Scan(&m_page);
    if (hr < 0) {
        LogMessage("CScannerInterface::Scan m_pDriver->scan return %u", static_cast<unsigned>(hr));
        // A driver can hand over a page together with a failure code, so the page is dropped here.
        m_page.reset();
        return emu::kRefused;
    }
    if (m_page == nullptr) return emu::kRefused;
    m_offset = 0;
    return emu::kGood;
}

/* SET WINDOW: the window descriptor becomes the driver object's scan record */
int CScannerInterface::SetWindow(const uint8_t*, const uint8_t* data, uint32_t length) {
    if (length < scsi::kSetWindowMinimum) return IllegalRequest(scsi::kAscInvalidFieldInParameters);
    // Offsets count from the start of the parameter list, whose 8-byte header precedes the window
    // descriptor: descriptor byte 2 is data[10].
    const uint32_t xres = GetBe16(data + 10), yres = GetBe16(data + 12);
    const int32_t x = static_cast<int32_t>(GetBe32(data + 14)), y = static_cast<int32_t>(GetBe32(data + 18));
    // A size of 0x80000000 or more turns negative in the cast and is refused below.
    const int32_t width = static_cast<int32_t>(GetBe32(data + 22)), height = static_cast<int32_t>(GetBe32(data + 26));
    const uint32_t brightness = data[31], contrast = data[32], mode = data[33];
    uint32_t bpp = data[34];
    LogMessage("CScannerInterface::SetWindow");
    LogMessage("XRes=%u, YRes=%u", xres, yres);
    LogMessage("XPos=%d, YPos=%d", x, y);
    LogMessage("Width=%d, Height=%d", width, height);
    LogMessage("Brightness=%u", brightness);
    LogMessage("Contrast=%u", contrast);
    LogMessage("Mode=%u", mode);
    LogMessage("Bpp=%u", bpp);
    if (!KnownResolution(xres) || !KnownResolution(yres) || width < 0 || height < 0)
        return IllegalRequest(scsi::kAscInvalidFieldInParameters);
    // Comes after the field checks, so a bad window gets its sense data even when no driver is
    // loaded.
    if (m_pDriver == nullptr) return emu::kRefused;
    // The window lies on the glass INQUIRY page 0xF0 reports, or it is
    // refused as the unit refuses a window out of its range: a window left
    // of or above the glass would scan the lid alone, and one past it would
    // reach the driver object's pixel arithmetic. Checked in 64 bits.
    orv::ORVWIASCANNERINFO16 glass{};
    // The record's size has to be set before the call, as the driver object receives it as the
    // longer type.
    glass.dwSize = orv::kWiaScannerInfoShort;
    m_pDriver->GetScannerInfo(&glass);
    // The far edges may equal the glass size. With x 2147483000 and width 1000, the sum 2147484000
    // no longer fits 32 bits and could slip past the comparison.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + width > glass.max_width ||
        static_cast<int64_t>(y) + height > glass.max_length)
        return IllegalRequest(scsi::kAscInvalidFieldInParameters);
    // Gray and color fix the depth whatever the window asked for; other modes keep data[34].
    if (mode == kCompositionGray) bpp = 8;
    if (mode == kCompositionColor) bpp = 24;
    orv::ORVWIASCANPARAM param{static_cast<int32_t>(orv::kWiaScanParamSize),
                               width,
                               height,
                               x,
                               y,
                               static_cast<int32_t>(xres),
                               static_cast<int32_t>(yres),
                               static_cast<int32_t>(bpp),
                               static_cast<int32_t>(brightness),
                               static_cast<int32_t>(contrast)};
    if (m_pDriver->SetScanParam(&param) < 0) return emu::kRefused;
    return emu::kGood;
}

/* 0xD6: accepted unless it asks for what the unit lacks */
int CScannerInterface::VendorCommandD6(const uint8_t* cdb, const uint8_t*, uint32_t) {
    // With cdb[4] at 0x20, a cdb[6] of 0x10 is accepted and one of 0 is refused; other values of
    // cdb[4] pass unchecked.
    if (cdb[4] == 0x20 && (cdb[6] & 0x10) == 0) return IllegalRequest(scsi::kAscInvalidFieldInParameters);
    return emu::kGood;
}

/* REQUEST SENSE: the sense data once, then its initial form */
int CScannerInterface::RequestSense(const uint8_t*, uint8_t* data, uint32_t length) {
    CopyOut(data, m_sense, std::min<uint32_t>(length, scsi::kSenseBytes));
    ResetSense();
    return emu::kGood;
}

/* INQUIRY: standard data, or page 0xF0 with the glass's size */
int CScannerInterface::Inquiry(const uint8_t* cdb, uint8_t* data, uint32_t length) {
    LogMessage("CScannerInterface::Inquiry()  start");
    uint8_t q[scsi::kInquiryBytes] = {};
    q[0] = 0x06;  // scanner
    // Bit 0 of byte 1 asks for a page instead of the standard data. The page code in cdb[2] is not
    // looked at, so any such request gets page 0xF0.
    if ((cdb[1] & 1) == 0) {
        q[2] = 0x02;
        q[3] = 0x02;
        q[4] = 59;
        q[7] = 0x10;
        std::memcpy(q + 8, "NORVI   ", 8);
        std::memcpy(q + 16, "PLT470", 6);
        std::memcpy(q + 32, "    ", 4);
    } else {
        orv::ORVWIASCANNERINFO16 info{};
        info.dwSize = orv::kWiaScannerInfoShort;
        // Without a driver the page is still returned, with a glass size of 0.
        if (m_pDriver) m_pDriver->GetScannerInfo(&info);
        q[1] = 0xF0;
        q[2] = 0x02;
        q[4] = 43;
        PutBe16(q + 5, 1200);
        PutBe16(q + 7, 1200);
        PutBe16(q + 10, 600);
        PutBe16(q + 12, 600);
        PutBe16(q + 14, 100);
        PutBe16(q + 16, 100);
        PutBe32(q + 20, static_cast<uint32_t>(info.max_width));
        PutBe32(q + 24, static_cast<uint32_t>(info.max_length));
        PutBe32(q + 40, static_cast<uint32_t>(info.max_width));
        PutBe32(q + 44, static_cast<uint32_t>(info.max_length));
    }
    CopyOut(data, q, std::min<uint32_t>(length, scsi::kInquiryBytes));
    LogMessage("CScannerInterface::Inquiry()  end");
    return emu::kGood;
}

/* READ(10): the next piece of the page; a short READ ends the page */
int CScannerInterface::Read10(const uint8_t* cdb, uint8_t* data, uint32_t length) {
    if (cdb[2] != 0) return IllegalRequest(scsi::kAscInvalidFieldInCdb);
    if (m_page == nullptr) return IllegalRequest(scsi::kAscSequenceError);
    // The transfer length is a 24-bit big-endian number: bytes 00 10 00 ask for 4096.
    const uint32_t transfer = static_cast<uint32_t>(cdb[6]) << 16 | static_cast<uint32_t>(cdb[7]) << 8 | cdb[8];
    // Asking for nothing is good and leaves page and position alone.
    if (transfer == 0) return emu::kGood;
    if (transfer & 1) return IllegalRequest(scsi::kAscInvalidFieldInParameters);
    // Never past the buffer the caller handed in.
    if (transfer > length) return IllegalRequest(scsi::kAscInvalidFieldInCdb);
    // Length times Sync is the page's size in bytes, and the product may need more than 32 bits.
    const uint64_t total = static_cast<uint64_t>(m_page->Length()) * m_page->Sync();
    const uint64_t remaining = total > m_offset ? total - m_offset : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(transfer, remaining));
    if (n) std::memcpy(data, m_page->Data() + m_offset, n);
    m_offset += n;
    // A read that exactly uses up the page is still good; the next one finds 0 bytes left and
    // reports the end.
    if (n == transfer) return emu::kGood;
    // Any further READ now gets a sequence error until the next SCAN.
    m_page.reset();
    std::memset(m_sense, 0, sizeof m_sense);
    m_sense[0] = scsi::kSenseValidCurrent;
    m_sense[2] = scsi::kSenseIncorrectLength;
    // The information field tells how much was missing: a 10000-byte page read in pieces of 4096
    // ends with 1808 bytes copied and 2288 reported here.
    PutBe32(m_sense + 3, transfer - n);
    m_sense[7] = scsi::kSenseAdditionalLength;
    return emu::kCheckCondition;
}

int CScannerInterface::TestUnitReady(const uint8_t*, int) { return emu::kGood; }

// Like TestUnitReady, this answers good without asking the driver, so success does not show that a
// device is loaded.
int CScannerInterface::ObjectPosition(const uint8_t*, int) { return emu::kGood; }

}  // namespace wiahost
