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
#include "PrnuFile.h"
#include "SpoolFile.h"

namespace kestrel {

namespace {

constexpr uint32_t kMaxQualifier = 0xFFFF;
constexpr UINT kFolderChars = MAX_PATH;

std::string WindowsFolder() {
    char folder[kFolderChars + 1] = {};
    const UINT n = GetWindowsDirectoryA(folder, kFolderChars);
    return n > 0 && n <= kFolderChars ? std::string(folder, n) : std::string();
}

// A file that cannot be created or written is left out: the result stands without it.
void KeepPrnuFile(const uint8_t* header, const uint8_t* data, uint32_t bytes) {
    const std::string path = PrnuFilePath(ReadBatchString("SAVEPATH"), WindowsFolder());
    if (!TruncateFile(path) || !AppendToFile(header, kPrnuHeaderBytes, path) || !AppendToFile(data, bytes, path))
        orv::LogError("\"%s\" cannot be written: skipped", path.c_str());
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
    // Until the data is analysed the record says "working", the smallest levels at their top.
    std::memset(result, 0, kPrnuRecordBytes);
    result[0] = uint8_t(kPrnuStatusWorking);
    for (int c = 0; c < 3; ++c) {
        result[10 + 2 * c] = uint8_t(kPrnuLevelTop);  // little-endian
        result[11 + 2 * c] = uint8_t(kPrnuLevelTop >> 8);
    }
    const auto request = PrnuRequest();
    uint8_t format[kPrnuFormatBytes] = {}, status[kPrnuStatusBytes] = {};
    if (!Send(kSendRawSetup, 0, request.data(), kPrnuRequestBytes) ||
        !Read(kReadFlashSizeInfo, 0, format, kPrnuFormatBytes) || !Read(kReadFirmwareStatus, 0, status, kPrnuStatusBytes))
        return FALSE;
    const PrnuGeometry g = PrnuGeometryFrom(format, status);
    // The unit's sizes decide the READ, the buffer and the file: refused before any is used.
    if (CheckPrnuGeometry(g) != PrnuCheck::Ok) {
        orv::LogError("PRNU data of %u x %u x %u cannot be read or averaged", g.width, g.channels, g.lines);
        SetError(kErrSizeRefused, kDetailNone);
        return FALSE;
    }
    const uint32_t bytes = static_cast<uint32_t>(PrnuDataBytes(g));
    std::vector<uint8_t> raw;
    try {
        raw.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    if (!Read(kReadFlashWhole, 0, raw.data(), bytes)) return FALSE;
    KeepPrnuFile(PrnuHeader(g).data(), raw.data(), bytes);
    const auto analysed = AnalysePrnuData(raw.data(), g);
    std::memcpy(result, analysed.data(), kPrnuRecordBytes);
    return TRUE;
}

}  // namespace kestrel
