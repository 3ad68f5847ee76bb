// Flash, PRNU and shading steps that the flatbed model and the second model
// family share: pieces of flash data, the flash information record, the whole
// PRNU area, the raw-data control with its position delta, and the PRNU
// diagnostic that writes "Prnu.dat".
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "BatchSettings.h"
#include "CalibrationBlocks.h"
#include "ErrorNumbers.h"
#include "FlashRecords.h"
#include "GenericScanner.h"
#include "InfoLog.h"
#include "PrnuData.h"

namespace kestrel {

namespace {

constexpr char kPrnuFileName[] = "Prnu.dat";
// The refusal of a size the unit gave that cannot be read or used.
constexpr uint8_t kErrSizeRefused = kErrNoPaper;  // 151
constexpr uint32_t kPrnuStatusBytes = 8;  // READ 0x90
constexpr uint32_t kMaxQualifier = 0xFFFF;

// The folder "SAVEPATH" names (the Windows folder without it) and the file
// name, joined by one backslash.
std::string PrnuFilePath() {
    std::string folder = ReadBatchString("SAVEPATH");
    if (folder.empty()) {
        char windows[MAX_PATH + 1] = {};
        const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
        folder.assign(windows, n <= MAX_PATH ? n : 0);
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + kPrnuFileName;
}

// A file that cannot be written is left out: the diagnostic's result stands without it.
void WritePrnuFile(const uint8_t* header, const uint8_t* data, uint32_t bytes) {
    const std::string path = PrnuFilePath();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        orv::LogError("\"%s\" cannot be created (%lu): not written", path.c_str(), GetLastError());
        return;
    }
    DWORD written = 0;
    if (!WriteFile(file, header, kPrnuHeaderBytes, &written, nullptr) || written != kPrnuHeaderBytes ||
        !WriteFile(file, data, bytes, &written, nullptr) || written != bytes)
        orv::LogError("\"%s\" could not be written whole (%lu)", path.c_str(), GetLastError());
    CloseHandle(file);
}

}  // namespace

bool CGenericScanner::SendInPieces(uint8_t dataType, uint32_t qualifier, const uint8_t* data, uint32_t size) {
    // A qualifier past its 16 bits is refused, not cut.
    if (qualifier > kMaxQualifier) {
        orv::LogError("flash area or mode 0x%x does not fit a qualifier", qualifier);
        SetError(kErrBadParameter, kDetailBadField);
        return false;
    }
    for (uint32_t i = 0, n = FlashPieceCount(size); i < n; ++i) {
        const FlashPiece piece = FlashPieceAt(size, i);
        if (!Send(dataType, uint16_t(qualifier), data + piece.offset, piece.bytes)) return false;
    }
    return true;
}

bool CGenericScanner::ReadInPieces(uint8_t dataType, uint8_t byte3, uint8_t* buffer, uint32_t size) {
    for (uint32_t i = 0, n = FlashPieceCount(size); i < n; ++i) {
        const FlashPiece piece = FlashPieceAt(size, i);
        if (!Read(dataType, byte3, buffer + piece.offset, piece.bytes)) return false;
    }
    return true;
}

bool CGenericScanner::ReadFlashInformation(uint8_t* record, uint32_t& prnuSize) {
    if (!Read(kReadFlashInfo, 0, record, kFlashInfoRecordBytes)) return false;
    FlashInfoToHost(record);
    std::memcpy(&prnuSize, record + 10, 4);
    uint8_t format[kCalibrationFormatBytes] = {};
    if (!Read(kReadFlashSizeInfo, 0, format, kCalibrationFormatBytes)) return false;
    ApplyCalibrationFormat(record, ParseCalibrationFormat(format));
    return true;
}

BOOL CGenericScanner::ReadWholePrnu(uint8_t* buffer, uint32_t size, uint32_t prnuSize) {
    // The whole area is as large as the unit said; the caller's buffer may be smaller.
    std::memset(buffer, 0, size);
    if (prnuSize == 0) {
        SetError(kErrBadParameter);
        return FALSE;
    }
    if (prnuSize > kMaxTransferLength) {
        orv::LogError("PRNU data of %u bytes does not fit one READ", prnuSize);
        SetError(kErrSizeRefused, kDetailNone);
        return FALSE;
    }
    std::vector<uint8_t> whole;
    try {
        whole.assign(prnuSize, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    if (!Read(kReadFlashWhole, 0, whole.data(), prnuSize)) return FALSE;
    if (size < prnuSize) orv::LogError("flash data of %u bytes cut to the caller's %u", prnuSize, size);
    std::memcpy(buffer, whole.data(), std::min(size, prnuSize));
    return TRUE;
}

BOOL CGenericScanner::SendShadingSteps(const uint8_t* rawControl, int32_t& lastPosition, uint32_t value) {
    uint8_t setup[kRawControlBlockBytes];
    BuildRawControlBlock(rawControl, static_cast<uint8_t>(value), setup);
    const int32_t position = RawControlPosition(rawControl);
    uint8_t delta[kPositionDeltaBytes];
    // A move the delta's 23 bits cannot say would reach the unit as another one.
    if (!BuildPositionDelta(int64_t(position) - lastPosition, delta)) {
        orv::LogError("scan position %d is too far from %d for one delta", position, lastPosition);
        SetError(kErrSizeRefused, kDetailNone);
        return FALSE;
    }
    if (!Send(kSendRawSetup, 0, setup, kRawControlBlockBytes)) return FALSE;
    lastPosition = position;
    return Send(kSendOffset, 0, delta, kPositionDeltaBytes) ? TRUE : FALSE;
}

BOOL CGenericScanner::ReadPrnuRawDataInfo(uint8_t* result) {
    uint8_t setup[kRawControlBlockBytes];
    BuildPrnuSetupBlock(setup);
    uint8_t format[kCalibrationFormatBytes] = {};
    uint8_t status[kPrnuStatusBytes] = {};
    if (!Send(kSendRawSetup, 0, setup, kRawControlBlockBytes) ||
        !Read(kReadFlashSizeInfo, 0, format, kCalibrationFormatBytes) ||
        !Read(kReadFirmwareStatus, 0, status, kPrnuStatusBytes))
        return FALSE;
    const PrnuGeometry g = PrnuGeometryFrom(ParseCalibrationFormat(format), status);
    uint32_t bytes = 0;
    if (!PrnuDataBytes(g, bytes)) {
        orv::LogError("PRNU data of %u x %u x %u cannot be read or averaged", g.width, g.channels, g.lines);
        SetError(kErrSizeRefused, kDetailNone);
        return FALSE;
    }
    std::vector<uint8_t> raw;
    try {
        raw.assign(size_t(bytes) + 1, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    if (bytes && !Read(kReadFlashWhole, 0, raw.data(), bytes)) return FALSE;
    uint8_t header[kPrnuHeaderBytes];
    BuildPrnuHeader(g, header);
    WritePrnuFile(header, raw.data(), bytes);
    uint16_t fields[kPrnuResultFields];
    AnalysePrnu(raw.data(), g, fields);
    std::memcpy(result, fields, kPrnuResultBytes);
    return TRUE;
}

}  // namespace kestrel
