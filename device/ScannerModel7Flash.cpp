// The second family's flash, firmware and calibration operations.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CalibrationBlocks.h"
#include "ColorMatrix.h"
#include "ErrorNumbers.h"
#include "FirmwareFile.h"
#include "FlashRecords.h"
#include "InfoLog.h"
#include "ScannerModel7.h"
#include "SpoolFile.h"

namespace kestrel {

namespace {

// Moves flash areas, firmware, calibration data, colour matrices, convolution and ASIC registers
// between the caller's records and the unit. Most methods convert a record to or from its wire
// form in a local buffer and make one transfer, while flash contents go in pieces. m_flash links
// separate calls: SendRawDataControl only stores the block that ShadingCalibration uses later, and
// the PRNU size is shared by the flash information and flash data reads. DownLoadFirmware and
// SaveFirmDebug are the long sequences, one from a file to the unit and the other from the unit to
// a file.
constexpr uint8_t kErrNoDownload = 167;           // the unit takes no firmware
constexpr uint8_t kErrNoFirmwareFile = 166;
constexpr uint16_t kQualifierNone = 0;
constexpr uint32_t kMaxAreaByte = 0xFF;
constexpr uint32_t kAsicRegisterLimit = 0xFFFF;
constexpr char kDebugFolder[] = "\\fennel";
constexpr char kDebugFile[] = "\\firmDebug.txt";
constexpr char kFirmwareSection[] = "CALI_INFO";
constexpr char kFirmwareCheckKey[] = "CheckFirmVersion";

// The whole firmware file, or an error number: 166 missing, 152 too large
// or no buffer, 250 a failed read.
int ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& file) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kErrNoFirmwareFile;
    LARGE_INTEGER size{};
    int error = 0;
    if (!GetFileSizeEx(h, &size)) {
        error = kErrTransfer;
    } else if (size.QuadPart > LONGLONG(kFirmwareMaxBytes)) {
        orv::LogError("\"%s\" holds %lld bytes, more than a firmware image can", path.c_str(), size.QuadPart);
        error = kErrWorkBuffer;
    } else {
        try {
            file.assign(size_t(size.QuadPart), 0);
            DWORD read = 0;
            // ReadFile can succeed with fewer bytes than asked, so a short read counts as a
            // failure too. An empty file skips the read and returns an empty buffer without an
            // error.
            if (!file.empty() && (!ReadFile(h, file.data(), DWORD(file.size()), &read, nullptr) || read != file.size()))
                error = kErrTransfer;
        } catch (const std::bad_alloc&) {
            error = kErrWorkBuffer;
        }
    }
    // Allocation failure is caught above, so the handle is closed on every path that opened it.
    CloseHandle(h);
    return error;
}

std::string SystemFolder() {
    char folder[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too small;
    // both cases give an empty string.
    return std::string(folder, n <= MAX_PATH ? n : 0);
}

}  // namespace

BOOL CScannerModel7::SendRawDataControl(const uint8_t* block) {
    // Nothing is sent yet. The caller's block must hold as many bytes as rawControl, which are
    // copied so that it need not outlive the call.
    std::memcpy(m_flash.rawControl, block, sizeof(m_flash.rawControl));
    return TRUE;
}

BOOL CScannerModel7::ShadingCalibration(uint32_t value) {
    // Works from the block last kept by SendRawDataControl, so that call has to come first for the
    // caller's settings to count.
    return SendShadingSteps(m_flash.rawControl, m_flash.lastScanPosition, value);
}

/* GetRawDataInfo: the PRNU data to "Prnu.dat" and the extremes of its colours. */
BOOL CScannerModel7::GetRawDataInfo(void* record) {
    if (!record) return FALSE;
    return ReadPrnuRawDataInfo(static_cast<uint8_t*>(record));
}

BOOL CScannerModel7::GetColorMatrix(void* matrix) {
    uint8_t wire[kColorMatrixBytes] = {};
    // The caller's matrix is written only after a good READ; on failure it keeps its contents.
    if (!Read(kM7ColorMatrix, 0, wire, kColorMatrixBytes)) return FALSE;
    const ColorMatrixRecord record = DecodeColorMatrix(wire);
    std::memcpy(matrix, &record, sizeof record);
    return TRUE;
}

BOOL CScannerModel7::WriteFlashRAMData(const uint8_t* data, uint32_t size, uint32_t area) {
    return SendInPieces(kM7SendFlash, area, data, size) ? TRUE : FALSE;
}

BOOL CScannerModel7::ReadFlashRAMData(uint8_t* buffer, uint32_t size, uint32_t area) {
    // The PRNU area has its own reader and is taken out before the byte check and the general
    // piecewise path.
    if (area == kFlashAreaPrnu) return ReadWholePrnu(buffer, size, m_flash.prnuSize);
    // The area travels in one byte: 256 would be cut to 0 and read a different area.
    if (area > kMaxAreaByte) {
        orv::LogError("flash area %u does not fit the block's byte", area);
        SetError(kErrBadParameter, kDetailBadField);
        return FALSE;
    }
    // This area is read with a single command of at most kFlashPieceBytes; when the caller asks
    // for more, the rest of the buffer stays untouched.
    if (area == kFlashAreaOne)
        return Read(kM7ReadFlashArea, kFlashAreaOne, buffer, size < kFlashPieceBytes ? size : kFlashPieceBytes);
    return ReadInPieces(kM7ReadFlashArea, static_cast<uint8_t>(area), buffer, size) ? TRUE : FALSE;
}

BOOL CScannerModel7::ReadFlashRAMInfo(void* record) {
    return ReadFlashInformation(static_cast<uint8_t*>(record), m_flash.prnuSize) ? TRUE : FALSE;
}

BOOL CScannerModel7::SetColorMatrix(void* matrix) {
    ColorMatrixRecord record;
    // Copied into a local record because the caller's pointer carries no promise of alignment.
    std::memcpy(&record, matrix, sizeof record);
    uint8_t wire[kColorMatrixBytes];
    // A count other than 3, or a coefficient whose integer part would reach the sign bit.
    if (!EncodeColorMatrix(record, wire)) {
        orv::LogError("colour matrix of count %u refused", record.Count);
        SetError(kErrSizeRefused, kDetailNone);
        return FALSE;
    }
    // Raised only for a matrix that could be encoded; from then on GetControlPanelParm no longer
    // sends its unity default.
    m_colorMatrixSet = 1;
    return Send(kM7ColorMatrix, kQualifierNone, wire, kColorMatrixBytes) ? TRUE : FALSE;
}

BOOL CScannerModel7::DetectFirmwareStatus(void* record) {
    uint8_t status[kFirmwareStatusBytes] = {};
    if (!Read(kM7Firmware, 0, status, kFirmwareStatusBytes)) return FALSE;
    // Byte order is put right in the local copy, so the caller sees either a complete host-order
    // record or no change.
    FirmwareStatusToHost(status);
    std::memcpy(record, status, kFirmwareStatusBytes);
    return TRUE;
}

BOOL CScannerModel7::SendAsicRegister(uint32_t reg, uint32_t value) {
    // A register past 16 bits would be cut to another register.
    if (reg > kAsicRegisterLimit) {
        SetError(kErrBadParameter, kDetailBadField);
        return FALSE;
    }
    uint8_t block[kAsicRegisterBytes];
    BuildAsicRegisterBlock(static_cast<uint16_t>(reg), static_cast<uint8_t>(value), block);
    return Send(kM7AsicRegister, kQualifierNone, block, kAsicRegisterBytes) ? TRUE : FALSE;
}

BOOL CScannerModel7::WriteAsicRegister(uint32_t reg, uint32_t value) { return SendAsicRegister(reg, value); }

BOOL CScannerModel7::ReadAsicRegister(uint32_t reg, uint8_t* value) {
    if (reg > kAsicRegisterLimit || !m_transport) {
        SetError(kErrBadParameter, kDetailBadField);
        return FALSE;
    }
    // The register number goes in the qualifier, so this calls the transport directly and must
    // record m_lastResult itself; 1 means success.
    m_lastResult = m_transport->Read10Ex(kM7AsicRegister, 1, value,
                                         AsicRegisterQualifier(static_cast<uint16_t>(reg)));
    return m_lastResult == 1 ? TRUE : FALSE;
}

/* SetConvolution: sign-and-magnitude bytes; the answer is the send's. */
BOOL CScannerModel7::SetConvolution(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                                    uint32_t extra) {
    // The low byte keeps a small negative coefficient intact: -3 arrives as 0xFFFFFFFD and becomes
    // 0xFD, still -3 in eight bits.
    const uint8_t c[5] = {uint8_t(c1), uint8_t(c2), uint8_t(c3), uint8_t(c4), uint8_t(c5)};
    for (int i = 0; i < 5; ++i) m_flash.convolution[i] = ConvolutionByte(c[i]);
    uint8_t block[kConvolutionBytes];
    // The block is built from the plain coefficients, not from the converted bytes kept in
    // m_flash.
    BuildConvolutionBlock(c, static_cast<uint8_t>(extra), block);
    const bool sent = Send(kM7SendConvolution, kQualifierNone, block, kConvolutionBytes);
    m_flash.convolutionSet = true;
    return sent ? TRUE : FALSE;
}

BOOL CScannerModel7::ReadCaliFormat(void* record) {
    return Read(kM7ReadCaliFormat, 0, static_cast<uint8_t*>(record), kCalibrationFormatBytes) ? TRUE : FALSE;
}

BOOL CScannerModel7::ReadPRNURaw(uint8_t* buffer, uint32_t* length) {
    // length is only read, as the number of bytes to fetch; it is not updated.
    return Read(kM7ReadPrnu, 0, buffer, *length) ? TRUE : FALSE;
}

/* DownLoadFirmware: a newer image from the system folder, with the sum the unit checks. */
BOOL CScannerModel7::DownLoadFirmware(void*) {
    uint8_t status[kFirmwareStatusBytes] = {};
    if (!Read(kM7Firmware, 0, status, kFirmwareStatusBytes)) return FALSE;
    // Asked before anything else, so a unit that takes no firmware is left alone. TRUE here does
    // not mean that a download took place; callers have to look at the error number.
    if (!FirmwareDownloadPossible(status)) {
        SetError(kErrNoDownload);
        return TRUE;  // the error number tells
    }
    uint8_t inquiry[kInquiryBytes] = {};
    if (!RunIn(InquiryBlock(), inquiry, kInquiryBytes)) return FALSE;
    std::string id;
    std::vector<uint8_t> file;
    // Starting from the missing-file error lets an identity that names no file share the path of a
    // file that is not there.
    int error = kErrNoFirmwareFile;
    if (FirmwareIdFromInquiry(inquiry, id)) {
        error = ReadFirmwareFile(SystemFolder() + "\\" + id + ".bin", file);
    } else {
        orv::LogError("the unit's identity names no firmware file");
    }
    if (error == kErrNoFirmwareFile) {
        SetError(kErrNoFirmwareFile);
        // The unit is still polled, but its answer does not change the result; as above, the
        // outcome is in the error number.
        Run(TestUnitReadyBlock());
        return TRUE;
    }
    if (error) {
        SetError(static_cast<uint8_t>(error), error == kErrWorkBuffer ? kDetailAllocation : -1);
        return FALSE;
    }
    // GetProfileIntA reads the WIN.INI section and yields 1 when the key is absent, so the version
    // check is on by default. A value of 0 skips it and allows an equal or older image to be sent.
    if (GetProfileIntA(kFirmwareSection, kFirmwareCheckKey, 1) != 0) {
        const uint32_t fileVersion = FileFirmwareVersion(file.data(), file.size(), id);
        const uint32_t unitVersion = DeviceFirmwareVersion(inquiry);
        // Equal versions count as not newer: file 105 against unit 105 sends nothing, 106 against
        // 105 goes on to the download.
        if (fileVersion <= unitVersion) {
            orv::LogInfo("firmware %u of the file is not newer than the unit's %u", fileVersion, unitVersion);
            return Run(TestUnitReadyBlock()) ? TRUE : FALSE;
        }
    }
    std::vector<uint8_t> image;
    try {
        image = FirmwareImage(file.data(), file.size());
    } catch (const std::bad_alloc&) {
        SetError(kErrWorkBuffer, kDetailAllocation);
        return FALSE;
    }
    const bool sent = Send(kM7Firmware, kQualifierNone, image.data(), uint32_t(image.size()));
    // Run as its own statement so that the unit is polled even when the send failed; success needs
    // both.
    const bool ready = Run(TestUnitReadyBlock());
    return sent && ready ? TRUE : FALSE;
}

/* SaveFirmDebug: the firmware's debug log to "%TEMP%\fennel\firmDebug.txt", piece by piece. */
BOOL CScannerModel7::SaveFirmDebug() {
    FlashSizes sizes;
    if (!ReadFlashSizes(sizes)) return FALSE;
    // A unit that reports no debug log is not an error: the call succeeds and no file is created.
    if (!(sizes.flags & kFlashInfoDebugLog)) return TRUE;
    uint32_t total = 0;
    if (!DebugLogBytes(sizes, total)) {
        SetError(kErrSizeRefused, kDetailNone);
        return FALSE;
    }
    const std::string path = TempSubfolder(kDebugFolder) + kDebugFile;
    // CREATE_ALWAYS replaces the log of an earlier call, and the share mode of 0 keeps others from
    // opening the file while it is being written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        orv::LogError("\"%s\" cannot be created (%lu)", path.c_str(), GetLastError());
        return FALSE;
    }
    std::vector<uint8_t> piece;
    try {
        // One buffer serves all pieces. The file is already open, so the failure path has to close
        // it.
        piece.assign(kFlashPieceBytes, 0);
    } catch (const std::bad_alloc&) {
        CloseHandle(file);
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    bool ok = true;
    for (uint32_t i = 0, count = FlashPieceCount(total); ok && i < count; ++i) {
        const FlashPiece p = FlashPieceAt(total, i);
        DWORD written = 0;
        // Only p.bytes of the buffer are valid for this piece. Comparing the written count catches
        // a short write, and any failure ends the loop, leaving the pieces written so far in the
        // file.
        ok = Read(kM7ReadFlashArea, kFlashAreaDebugLog, piece.data(), p.bytes) &&
             WriteFile(file, piece.data(), p.bytes, &written, nullptr) && written == p.bytes;
    }
    CloseHandle(file);
    return ok ? TRUE : FALSE;
}

}  // namespace kestrel
