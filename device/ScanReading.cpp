// The scan reading machinery of the generic model: start and stop of a scan,
// the ring of segments, the reading thread and batch mode.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "DriverState.h"
#include "AbilityParser.h"
#include "CriticalSectionLock.h"
#include "EndOfPage.h"
#include "ErrorNumbers.h"
#include "GenericScanner.h"
#include "InfoLog.h"
#include "orv/EntryGuard.h"

namespace kestrel {

namespace {

constexpr uint32_t kScanSegments = 6;
constexpr uint32_t kSegmentBase = 0x330000;       // bytes of whole lines per segment at most
constexpr uint32_t kSegmentBaseOldBus = 0xFFFF;   // ASPI and SCSI interfaces
constexpr uint32_t kScanControlBuffer = 0x3C000;  // the scan-control option reads in one small buffer
constexpr uint32_t kAllocationSlack = 100;
constexpr uint32_t kBatchBaseGray = 0x80000;
constexpr uint32_t kBatchBaseLineart = 0x10000;
constexpr uint32_t kBatchMinimumSegments = 6;
constexpr uint32_t kButtonStatusBytes = 16;
constexpr uint8_t kScanControlScanOption = 0x40;
constexpr uint8_t kScanControlSpeedMode = 0x80;
constexpr uint8_t kStatusItemPaper = 0;
constexpr DWORD kBatchWordMs = 60000;  // the batch thread's word after a sheet
// The scan's events are named, so every process that opens the same names
// (a second scan in another process) shares them, and its waiters take
// wake-ups meant for this ring. No wait here is longer than this before it
// looks at the ring (or the batch thread's word) again: a wake-up taken by
// another process costs a page this much, never a stall.
constexpr DWORD kRingWaitSliceMs = 20;

constexpr const char* kEventCancel = "EventCancel";
constexpr const char* kEventImage2Mem = "ReadImage2Mem";
constexpr const char* kEventReadScan = "ReadScan";
constexpr const char* kEventBatchScan = "BatchScan";


bool Empty(const std::array<uint8_t, 16>& cache) {
    for (uint8_t b : cache)
        if (b) return false;
    return true;
}

}  // namespace

void CGenericScanner::ResetPageState() {
    m_linesRead = 0;
    m_linesTaken = 0;
    m_pageEnded = 0;
    m_chunkSegment = nullptr;
    m_chunk = nullptr;
    m_chunkLines = 0;
    m_chunkPrepared = false;
    m_takenPageEnd = 0;
    m_endOfData = 0;
    m_padLines = 0;
    m_rearSpoolStarted = 0;
    m_spoolRearSegments = false;
}

/* StartScan: events, buffer, RESERVE UNIT and SCAN, then the reading thread. */
BOOL CGenericScanner::StartScan() {
    orv::LogTrace("CGenericScanner::StartScan() start");
    if (!m_transport) return FALSE;
    if (m_scanBuffer || m_thread) {
        // A running scan ends before its ring and thread are replaced.
        orv::LogError("StartScan while a scan runs: that scan is stopped first");
        CGenericScanner::StopScan();
    }
    ResetPageState();
    m_stop = 0;
    m_threadEnded = 0;
    m_cancel = 0;
    m_pageLineCount = 0;
    m_eventCancel = m_eventImage2Mem = m_eventReadScan = nullptr;
    m_thread = nullptr;

    m_eventCancel = CreateEventA(nullptr, FALSE, FALSE, kEventCancel);
    m_eventImage2Mem = CreateEventA(nullptr, FALSE, FALSE, kEventImage2Mem);
    m_eventReadScan = CreateEventA(nullptr, FALSE, FALSE, kEventReadScan);
    if (!m_eventCancel || !m_eventImage2Mem || !m_eventReadScan) {
        SetError(kErrTransfer, kErrTransfer);
        m_lastResult = kErrTransfer;
        return FALSE;
    }
    if (!AllocateScanBuffer()) return FALSE;

    uint8_t control = 0;
    if (m_scanControlOption) control |= kScanControlScanOption;
    if (m_speedMode) control |= kScanControlSpeedMode;
    if (!Run(ReserveUnitBlock()) || !Run(MakeScanBlock(control))) return FALSE;

    m_writePosition = m_readPosition = &m_segments.front();
    m_lastResult = kResultGood;
    if (!DefersReadingThread() && !StartReadingThread()) return FALSE;
    orv::LogTrace("CGenericScanner::StartScan() end");
    return TRUE;
}

bool CGenericScanner::StartReadingThread() {
    m_thread = CreateThread(nullptr, 0, ReadingThreadEntry, this, 0, &m_threadId);
    if (m_thread) return true;
    SetError(kErrTransfer, kErrTransfer);
    m_lastResult = kErrTransfer;
    return false;
}

BOOL CGenericScanner::AllocateScanBuffer() {
    if (m_batchMode) return AllocateBatchBuffer();
    if (m_deviceBytesPerLine == 0) return FALSE;
    const int type = m_transport ? m_transport->GetInterfaceType() : 0;
    const uint32_t base = (type == kIfAspi || type == kIfScsi) ? kSegmentBaseOldBus : kSegmentBase;
    uint32_t segments = kScanSegments;
    uint32_t size;
    if (m_scanControlOption) {
        size = kScanControlBuffer / m_deviceBytesPerLine * m_deviceBytesPerLine;
    } else {
        size = base / m_deviceBytesPerLine * m_deviceBytesPerLine * segments;
    }
    if (size == 0) return FALSE;  // a line longer than a segment
    return AllocateRing(size, segments);
}

BOOL CGenericScanner::AllocateRing(uint32_t size, uint32_t segments) {
    FreeScanBuffer();
    m_scanBuffer = static_cast<uint8_t*>(std::calloc(size_t(size) + kAllocationSlack, 1));
    if (!m_scanBuffer) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    m_scanBufferSize = size;
    return BuildBatchRing(segments);
}

BOOL CGenericScanner::AllocateBatchBuffer() {
    if (m_deviceBytesPerLine == 0) return FALSE;
    const int type = m_transport ? m_transport->GetInterfaceType() : 0;
    uint32_t base = m_scanMode > 1 ? kBatchBaseGray : kBatchBaseLineart;
    if (type == kIfAspi || type == kIfScsi) base = kSegmentBaseOldBus;
    return AllocateBatchRing(uint64_t(m_deviceBytesPerLine) * (base / m_deviceBytesPerLine));
}

BOOL CGenericScanner::AllocateBatchRing(uint64_t segmentBytes) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatusEx(&memory);
    const uint64_t target = memory.ullTotalPhys / 10 * 5 - kAllocationSlack;
    if (segmentBytes == 0 || segmentBytes > 0xFFFFFFFFu) return FALSE;
    uint64_t count = (target / segmentBytes) & ~uint64_t(1);
    FreeScanBuffer();
    // A 32-bit process cannot hold more than its address space: start below that.
    while (count >= kBatchMinimumSegments) {
        const uint64_t bytes = segmentBytes * count;
        if (bytes + kAllocationSlack < 0x7FFFFFFF) {
            m_scanBuffer = static_cast<uint8_t*>(std::calloc(size_t(bytes) + kAllocationSlack, 1));
            if (m_scanBuffer) {
                m_scanBufferSize = uint32_t(bytes);
                return BuildBatchRing(uint32_t(count));
            }
        }
        count = (count / 2) & ~uint64_t(1);
    }
    SetError(kErrAllocation, kDetailAllocation);
    return FALSE;
}

bool CGenericScanner::BuildBatchRing(uint32_t segmentCount) {
    m_segmentCount = segmentCount;
    m_segmentBytes = m_scanBufferSize / segmentCount;
    m_linesPerSegment = m_segmentBytes / m_deviceBytesPerLine;
    m_segmentBytes = m_linesPerSegment * m_deviceBytesPerLine;
    try {
        m_segments.assign(segmentCount, ScanSegment());
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return false;
    }
    for (uint32_t i = 0; i < segmentCount; ++i) {
        ScanSegment& s = m_segments[i];
        s.index = static_cast<uint16_t>(i);
        s.data = m_scanBuffer + size_t(i) * (m_scanBufferSize / segmentCount);
        s.linesPerSegment = static_cast<uint16_t>(m_linesPerSegment);
        s.segmentBytes = m_segmentBytes;
        s.result = kResultGood;
        s.next = &m_segments[(i + 1) % segmentCount];
        s.previous = &m_segments[(i + segmentCount - 1) % segmentCount];
    }
    return true;
}

void CGenericScanner::FreeScanBuffer() {
    m_segments.clear();
    m_writePosition = m_readPosition = nullptr;
    m_chunkSegment = nullptr;
    m_chunk = nullptr;
    m_chunkLines = 0;
    std::free(m_scanBuffer);
    m_scanBuffer = nullptr;
    m_scanBufferSize = 0;
}

// A fault of the reading thread (no memory) fails the page's reads instead of
// ending the application: the reader finds the thread ended with an error.
DWORD WINAPI CGenericScanner::ReadingThreadEntry(void* self) {
    auto* scanner = static_cast<CGenericScanner*>(self);
    return orv::GuardEntry(
        [scanner]() -> DWORD {
            scanner->ReadingThread();
            return 0;
        },
        [scanner](orv::EntryFault) -> DWORD {
            orv::LogError("ReadScan: the reading thread failed; the page ends with a transfer error");
            scanner->m_lastResult = kErrTransfer;
            if (scanner->m_writePosition) scanner->m_writePosition->result = kErrTransfer;
            scanner->FinishReadingThread();
            return 1;
        });
}

void CGenericScanner::ReadingThread() {
    if (m_batchMode)
        ReadBatch();
    else
        ReadPage((m_modelFlags & kModelInterleavedDuplex) != 0);
    FinishReadingThread();
}

void CGenericScanner::FinishReadingThread() {
    InterlockedExchange(&m_stop, 1);
    InterlockedExchange(&m_threadEnded, 1);
    SetEvent(m_eventReadScan);
    SetEvent(m_eventCancel);
}

/* One page; for two-sided scans the front page, then the rear page (or both in
   turn, segment by segment, when the unit interleaves them). */
bool CGenericScanner::ReadPage(bool interleaved) {
    const bool twoSided = m_source == 4;
    if (twoSided && interleaved) {
        uint32_t rearRead = 0;
        m_linesRead = 0;
        m_pageEnded = 0;
        bool rearEnded = false;
        while (!m_stop && !(m_pageEnded && rearEnded)) {
            const uint32_t left = m_deviceLines - m_linesRead;
            const uint32_t lines = left < m_linesPerSegment ? left : m_linesPerSegment;
            if (lines >= left) m_pageEnded = 1;
            if (!ReadSegment(lines * m_deviceBytesPerLine, lines, false)) return false;
            if (m_stop) break;
            const uint32_t rearLeft = m_deviceLines - rearRead;
            const uint32_t rearLines = rearLeft < m_linesPerSegment ? rearLeft : m_linesPerSegment;
            const LONG frontEnded = m_pageEnded;
            m_pageEnded = 0;
            if (!ReadSegment(rearLines * m_deviceBytesPerLine, rearLines, true)) return false;
            rearRead += rearLines;
            rearEnded = rearLines >= rearLeft || m_pageEnded;
            m_pageEnded = frontEnded;
        }
        return true;
    }
    for (int side = 0; side < (twoSided ? 2 : 1); ++side) {
        m_linesRead = 0;
        m_pageEnded = 0;
        while (!m_pageEnded && !m_stop) {
            const uint32_t left = m_deviceLines - m_linesRead;
            const uint32_t lines = left < m_linesPerSegment ? left : m_linesPerSegment;
            if (lines >= left) m_pageEnded = 1;
            if (!ReadSegment(lines * m_deviceBytesPerLine, lines, side == 1)) return false;
        }
    }
    return true;
}

/* One segment: wait until it is free, READ it, poll the button, mark the end of the page. */
bool CGenericScanner::ReadSegment(uint32_t bytes, uint32_t lines, bool rear) {
    ScanSegment& segment = *m_writePosition;
    while (segment.filled) {
        if (m_stop) return true;
        WaitForSingleObject(m_eventImage2Mem, kRingWaitSliceMs);
    }
    if (m_stop) return true;
    bool read;
    int error;
    int32_t detail;
    uint32_t information, before = 0;
    {
        // The status read here must be this READ's, not that of a command of the API's thread.
        orv::CriticalSectionLock guard(m_transport->CommandLock());
        const uint32_t senses = m_transport->SensesDecoded();
        read = ReadImageData(segment.data, bytes, &before);
        // A READ that met CHECK CONDITION carried no image, also when its sense
        // decodes to success (sense key 0 or 6): its lines were never read.
        if (read && m_transport->SensesDecoded() != senses) {
            orv::LogDetail("ReadScan: the image READ met a check condition that decodes to success; nothing was read");
            read = false;
        }
        segment.result = m_lastResult;
        error = m_transport->GetStatus()->GetErrorCode();
        detail = m_transport->GetStatus()->GetDetailCode();
        information = m_transport->GetSenseInformation();
    }

    bool empty;
    {
        orv::CriticalSectionLock guard(m_buttonLock);
        empty = Empty(m_buttonCache);
    }
    if (empty) {
        uint8_t status[kButtonStatusBytes] = {};
        const int32_t kept = m_lastResult;
        if (Read(kReadButtons, 0, status, kButtonStatusBytes)) {
            orv::CriticalSectionLock guard(m_buttonLock);
            std::memcpy(m_buttonCache.data(), status, kButtonStatusBytes);
        }
        m_lastResult = kept;
    }

    if (!read) {
        if (error == kErrEndOfPage || detail == kDetailEndOfPage) {
            // The unit's end-of-page report: its information field counts the
            // image bytes in the segment (or in the READ that reported it).
            const uint32_t valid = EndOfPageValidBytes(information, before, bytes, m_deviceBytesPerLine);
            if (valid != information)
                orv::LogDetail("end of page reports %u bytes (%u before) in a segment of %u; taken as %u",
                               information, before, bytes, valid);
            segment.validBytes = valid;
            segment.validLines = static_cast<uint16_t>(valid / m_deviceBytesPerLine);
            segment.endOfData = segment.data + valid;
            segment.missingBytes = bytes - valid;
            segment.missingLines = static_cast<uint16_t>(m_linesPerSegment - segment.validLines);
            segment.pageEnd = 1;
            m_pageEnded = 1;
            lines = segment.validLines;
        } else {
            InterlockedExchange(&m_stop, 1);
            SetEvent(m_eventReadScan);
            return false;
        }
    }
    if (m_stop) return true;
    m_linesRead += lines;
    segment.rear = rear ? 1 : 0;
    segment.bytes = segment.pageEnd ? segment.validBytes : bytes;
    InterlockedExchange(&segment.filled, 1);
    m_writePosition = segment.next;
    SetEvent(m_eventReadScan);
    return true;
}

bool CGenericScanner::WaitForSegment(ScanSegment& segment) {
    // The reading thread owns a segment until it fills it: while its READ
    // runs, the segment's result and page end are half written, so they are
    // looked at only once it is filled. A thread that has ended (cancelled,
    // failed, done) fills nothing more.
    while (!segment.filled) {
        if (m_threadEnded && !segment.filled) return false;
        WaitForSingleObject(m_eventReadScan, kRingWaitSliceMs);
    }
    return segment.result == kResultGood || segment.pageEnd;
}

void CGenericScanner::ReleaseSegment(ScanSegment& segment) {
    segment.ClearPageEnd();
    segment.result = kResultGood;
    InterlockedExchange(&segment.filled, 0);
    SetEvent(m_eventImage2Mem);
}

/* ReadScan of models that read without the thread: whole lines straight into the scan buffer. */
BOOL CGenericScanner::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    if (m_thread) {
        // The scan's reading thread reads the page into the ring: READs of ours
        // would take lines it reads too, and which of the two got which lines
        // would follow the timing. Two readers fail here, every time.
        orv::LogError("CGenericScanner::ReadScan() refused: the reading thread of this scan reads the page");
        return FALSE;
    }
    if (!m_scanBuffer || m_callerBytesPerLine == 0 || m_deviceBytesPerLine == 0) return FALSE;
    uint32_t lines = count / m_callerBytesPerLine;
    while (lines > 0) {
        if (m_chunkLines == 0) {
            if (m_linesRead >= m_deviceLines) return FALSE;  // asked past the end of the page
            uint32_t n = m_scanBufferSize / m_deviceBytesPerLine;
            if (n > m_deviceLines - m_linesRead) n = m_deviceLines - m_linesRead;
            if (!Read(kReadImage, 0, m_scanBuffer, n * m_deviceBytesPerLine)) return FALSE;
            m_linesRead += n;
            m_chunk = m_scanBuffer;
            m_chunkLines = n;
        }
        const uint32_t n = lines < m_chunkLines ? lines : m_chunkLines;
        for (uint32_t i = 0; i < n; ++i) {
            std::memcpy(buffer, m_chunk, m_callerBytesPerLine);
            buffer += m_callerBytesPerLine;
            m_chunk += m_deviceBytesPerLine;
        }
        m_chunkLines -= n;
        lines -= n;
    }
    return TRUE;
}

BOOL CGenericScanner::SendKeptGamma(const uint8_t* table, uint32_t channel, uint32_t size) {
    if (RearPass()) return TRUE;
    KeepGammaTable(channel, table, size);
    const uint16_t qualifier = static_cast<uint16_t>((channel & 0xFF) - 1);
    return Send(kSendGamma, qualifier, table, size) ? TRUE : FALSE;
}

BOOL CGenericScanner::SendChannelGamma(const uint8_t* table, uint32_t channel, uint32_t size) {
    if (channel == 0 || channel >= 4) return TRUE;
    constexpr uint32_t kFillEntry = 199;
    if (m_transport) m_transport->SetFillByte(m_param.ScanMode > 1 && size > kFillEntry ? table[kFillEntry] : 0xFF);
    return Send(kSendGamma, static_cast<uint16_t>(channel - 1), table, size) ? TRUE : FALSE;
}

BOOL CGenericScanner::CopyRingLines(uint8_t* buffer, uint32_t count, bool convert) {
    if (!m_scanBuffer || m_callerBytesPerLine == 0 || m_callerBytesPerLine > m_deviceBytesPerLine) return FALSE;
    auto toPixelOrder = [](CGenericScanner& self, ScanSegment& segment) {
        self.ConvertLineOrder(segment.data, segment.bytes);
    };
    for (uint32_t lines = count / m_callerBytesPerLine; lines > 0; --lines) {
        const uint8_t* line = TakeRingLine(convert ? +toPixelOrder : nullptr);
        if (!line) return FALSE;
        std::memcpy(buffer, line, m_callerBytesPerLine);
        buffer += m_callerBytesPerLine;
    }
    return TRUE;
}

bool CGenericScanner::TurnToRearPage() {
    if (m_source != 4 || m_frontPass != 1 || !m_scanBuffer) return false;
    if (m_chunkSegment) {
        ReleaseSegment(*m_chunkSegment);
        m_readPosition = m_chunkSegment->next;
        m_chunkSegment = nullptr;
    }
    m_chunk = nullptr;
    m_chunkLines = 0;
    m_frontPass = 0;
    m_frontPage = 0;
    m_linesTaken = 0;
    m_takenPageEnd = 0;
    return true;
}

const uint8_t* CGenericScanner::TakeRingLine(void (*prepare)(CGenericScanner&, ScanSegment&)) {
    if (m_deviceBytesPerLine == 0) return nullptr;
    for (;;) {
        if (m_chunkLines > 0) {
            const uint8_t* line = m_chunk;
            m_chunk += m_deviceBytesPerLine;
            --m_chunkLines;
            return line;
        }
        if (m_chunkSegment) {
            ReleaseSegment(*m_chunkSegment);
            m_readPosition = m_chunkSegment->next;
            m_chunkSegment = nullptr;
        }
        if (!m_readPosition || !WaitForSegment(*m_readPosition)) return nullptr;
        ScanSegment& segment = *m_readPosition;
        if (RearPass() && !segment.rear) {
            // Front lines the caller left: not the rear page's.
            ReleaseSegment(segment);
            m_readPosition = segment.next;
            continue;
        }
        if (prepare) prepare(*this, segment);
        if (m_spoolRearSegments && !RearPass() && segment.rear) {
            const bool kept = SpoolRearSegment(segment);
            ReleaseSegment(segment);
            m_readPosition = segment.next;
            if (!kept) return nullptr;
            continue;
        }
        if (segment.pageEnd) m_takenPageEnd = 1;
        m_chunkSegment = &segment;
        m_chunk = segment.data;
        m_chunkLines = segment.bytes / m_deviceBytesPerLine;
    }
}

void CGenericScanner::EndReadingThread() {
    if (!m_thread) return;
    InterlockedExchange(&m_stop, 1);
    SetEvent(m_eventImage2Mem);
    // The thread itself, not only its last event: its handles are closed after this.
    WaitForSingleObject(m_thread, INFINITE);
}

void CGenericScanner::CloseScanHandles() {
    CloseHandleIfOpen(m_eventCancel);
    CloseHandleIfOpen(m_eventImage2Mem);
    CloseHandleIfOpen(m_eventReadScan);
    CloseHandleIfOpen(m_thread);
}

// The network kind announces the bytes of the whole scan in SCAN bytes 6-9.
CommandBlock10 CGenericScanner::MakeScanBlock(uint8_t control) const {
    const bool network = m_transport && m_transport->GetInterfaceType() == kIfNetwork;
    return ScanBlock(control, network ? m_deviceLines * m_deviceBytesPerLine : 0);
}

/* StopScan: wake and end the thread, RELEASE UNIT, free the ring and events. */
BOOL CGenericScanner::StopScan() {
    orv::LogTrace("CGenericScanner::StopScan() start");
    m_cancel = 0;
    m_endOfData = 0;
    m_pageLineCount = 0;
    m_chunkLines = 0;
    m_frontPass = 1;
    m_frontPage = 1;
    EndReadingThread();
    const bool released = Run(ReleaseUnitBlock());
    if (m_transport) m_transport->SetEndOfData(0);
    FreeAverageY();
    ResetPixelStagger();  // its lines lie in the ring freed here
    FreeScanBuffer();
    ResetPageState();
    CloseScanHandles();
    m_stop = 0;
    m_threadEnded = 0;
    m_windowCopy.clear();
    for (auto& copy : m_gammaCopies) copy.clear();
    orv::LogTrace("CGenericScanner::StopScan() end %d", released ? 1 : 0);
    return released ? TRUE : FALSE;
}

/* DoCancel: end the thread early and release the unit; StopScan still follows. */
BOOL CGenericScanner::DoCancel() {
    InterlockedExchange(&m_cancel, 1);
    InterlockedExchange(&m_batchActive, 0);
    m_frontPass = 0;
    EndReadingThread();
    // A batch thread that started after the cancel has set batch mode again.
    InterlockedExchange(&m_batchActive, 0);
    return Run(ReleaseUnitBlock()) ? TRUE : FALSE;
}

void CGenericScanner::KeepGammaTable(uint32_t channel, const uint8_t* table, uint32_t length) {
    if (!m_batchMode || (m_capabilities & orv::kCapNoGammaCopyInBatch) || channel > 3) return;
    m_gammaCopies[channel].assign(table, table + length);
    m_gammaCopyLength = length;
}

bool CGenericScanner::ResendBatchSetup() {
    if (!(m_capabilities & orv::kCapNoGammaCopyInBatch)) {
        static constexpr uint16_t kSlotQualifier[4] = {0, 0, 1, 2};
        for (uint32_t slot = 0; slot < 4; ++slot) {
            const auto& copy = m_gammaCopies[slot];
            if (copy.empty()) continue;
            const uint32_t length = m_gammaCopyLength < copy.size() ? m_gammaCopyLength : uint32_t(copy.size());
            if (!Send(kSendGamma, kSlotQualifier[slot], copy.data(), length)) return false;
        }
    }
    uint8_t control = 0;
    if (m_scanControlOption) control |= kScanControlScanOption;
    if (m_speedMode) control |= kScanControlSpeedMode;
    return Run(ReserveUnitBlock()) && Run(MakeScanBlock(control));
}

/* The batch thread: page after page while the unit reports the next one ready. */
bool CGenericScanner::ReadBatch() {
    ScanSegment& first = m_segments.front();
    InterlockedExchange(&m_batchDecided, 0);
    InterlockedExchange(&m_pagesExpected, m_source == 4 ? 2 : 1);
    if (m_cancel || m_stop) return true;  // cancelled before this thread ran
    InterlockedExchange(&m_batchActive, 1);
    m_eventBatch = CreateEventA(nullptr, FALSE, FALSE, kEventBatchScan);
    if (!m_eventBatch) {
        m_lastResult = kErrTransfer;
        first.result = kErrTransfer;
        m_transport->GetStatus()->SetErrorCode(kErrTransfer);
        return false;
    }
    const bool interleaved = (m_modelFlags & kModelInterleavedDuplex) != 0;
    bool ok = true;
    for (;;) {
        if (!ReadPage(interleaved)) {
            ok = false;
            break;
        }
        if (!Run(ReleaseUnitBlock())) {
            m_writePosition->result = m_transport->GetStatus()->GetDetailCode();
            ok = false;
            break;
        }
        if (m_stop) break;
        uint8_t next = 0;
        if (!StatusRead(kStatusItemPaper, &next, 1)) {
            m_writePosition->result = m_transport->GetStatus()->GetDetailCode();
            ok = false;
            break;
        }
        if (next == 0) break;
        // The word stays set until the consumer takes it: a pulse given before
        // it waits would be lost.
        InterlockedExchangeAdd(&m_pagesExpected, m_source == 4 ? 2 : 1);
        SetEvent(m_eventBatch);
        if (!(m_capabilities & orv::kCapNoWindowCopyInBatch) && !m_windowCopy.empty()) {
            if (!RunOut(SetWindowBlock(kWindowDataBytes), m_windowCopy.data(), kWindowDataBytes)) {
                m_writePosition->result = m_transport->GetStatus()->GetDetailCode();
                ok = false;
                break;
            }
        }
        if (m_stop) break;
        if (!ResendBatchSetup()) {
            m_writePosition->result = m_transport->GetStatus()->GetDetailCode();
            ok = false;
            break;
        }
        if (next != 1 || m_stop) break;
    }
    InterlockedExchange(&m_batchDecided, 1);
    SetEvent(m_eventBatch);
    return ok;
}

// A page of the batch taken: when it was the last one expected, wait for the
// batch thread's word (another sheet, or the end of the batch) and leave batch
// mode when no other page follows. True when batch mode was left.
bool CGenericScanner::CountPageDone() {
    ++m_pagesDone;
    if (m_pagesDone < uint32_t(m_pagesExpected)) return false;
    // The thread says more pages or the end once it has read the sheet and
    // asked the unit; its end says nothing more. Bounded for a unit that stops answering.
    const DWORD start = GetTickCount();
    while (m_eventBatch && m_pagesDone >= uint32_t(m_pagesExpected) && !m_batchDecided) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= kBatchWordMs) {
            orv::LogError("no word from the batch thread after %u ms: the batch ends", unsigned(waited));
            break;
        }
        HANDLE handles[2] = {m_eventBatch, m_thread};
        const DWORD left = kBatchWordMs - waited;
        const DWORD result =
            WaitForMultipleObjects(m_thread ? 2 : 1, handles, FALSE, left < kRingWaitSliceMs ? left : kRingWaitSliceMs);
        if (result == WAIT_OBJECT_0 + 1) break;  // the thread ended
    }
    if (m_pagesDone < uint32_t(m_pagesExpected)) return false;
    m_batchActive = 0;
    m_frontPass = 0;
    return true;
}

void CGenericScanner::EndBatchPage() {
    m_linesTaken = 0;
    m_chunkLines = 0;
    m_chunk = nullptr;
    m_pageLineCount = 0;
    m_endOfData = 0;
    if (CountPageDone()) {
        m_pagesExpected = m_pagesDone = 0;
        CloseHandleIfOpen(m_eventBatch);
    }
}

void CGenericScanner::CountBatchPage() {
    if (m_batchMode) CountPageDone();
}

}  // namespace kestrel
