/*
 * Carries a scan from the caller's parameter record to finished lines. SetScanParameter picks
 * resolutions the unit can do, StartScan prepares scaling and background, and ReadScan takes ring
 * segments filled by the reading thread, reduces them in place, converts them and copies them out.
 * With source 4, rear segments met on the way go to a spool file; the first StopScan then only
 * switches to the rear pass, which reads that file, and a further one ends the scan. Chunk
 * pointers, line counts and the spool offset carry over between ReadScan calls, so a request may
 * end in the middle of a segment.
 */
#include "FlatbedModel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ByteOrder.h"
#include "Calibration.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "LineFunctions.h"
#include "RawDataAnalysis.h"
#include "SpoolFile.h"
#include "orv/LldScanRecords.h"

namespace kestrel {

namespace {

constexpr uint16_t kBinariseBelowDpi = 100;  // lineart and halftone below this are scanned as gray
constexpr uint8_t kBinariseThreshold = 127;
constexpr uint16_t kBackgroundUnknown = 0xFFFF;  // also the padding of glass scans: white paper
constexpr uint32_t kRearPieceLines = 60;
constexpr uint32_t kButtonStatusBytes = 16;
// Only the first 7 of the 16 reply bytes reach the caller's record.
constexpr uint32_t kButtonStatusCopied = 7;
constexpr uint32_t kFlashWholeImage = 0xFF;
constexpr uint8_t kFlashWholeQualifier = 2;
constexpr uint32_t kFlashWholeMode = 3;
constexpr uint32_t kRawSetupBytes = 16;
constexpr uint16_t kRawSetupResolution = 600;
constexpr uint64_t kMaxWorkBuffer = 0x7FFFFFFF;  // bytes a 32-bit process might hold at most

}  // namespace

CFlatbedModel::~CFlatbedModel() { m_windowY.Free(); }

BOOL CFlatbedModel::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    return SendKeptGamma(table, channel, size);
}

/* SetScanParameter: native resolutions, converted depths, then SET WINDOW. */
BOOL CFlatbedModel::SetScanParameter(orv::LldScanParameter* record) {
    orv::LogTrace("CFlatbedModel::SetScanParameter() start");
    // The rear page was scanned with the front's window, so its parameters are accepted without
    // any change.
    if (RearPass()) return TRUE;
    m_sendWindow = 0;
    // Mode and depth may be replaced below, so the work is done on a copy; the caller's record
    // keeps what was asked.
    orv::LldScanParameter copy = *record;
    m_binarise = 0;
    m_packNibbles = 0;
    m_convertedBytesPerLine = 0;
    m_convertedPixels = 0;
    // Only whole 8-bit or 16-bit samples can be resampled: lineart, halftone and
    // 4-bit gray off the unit's resolutions are scanned as 8-bit gray and
    // converted after resampling.
    uint16_t deviceX = 0, deviceY = 0;
    ScanResolutions(copy, deviceX, deviceY);
    const bool native = deviceX == copy.XRes && deviceY == copy.YRes;
    // Lineart at 75 dpi is binarised here even if the unit has that resolution, while at a native
    // 300 dpi it stays lineart. Packing has no such lower limit and depends on the resolution
    // alone.
    const bool binarise = copy.ScanMode <= 1 && (copy.XRes < kBinariseBelowDpi || !native);
    const bool pack = copy.ScanMode == 2 && copy.BitsPerPixel == 4 && !native;
    if (binarise || pack) {
        m_binarise = binarise ? 1 : 0;
        m_packNibbles = pack ? 1 : 0;
        m_convertedPixels = copy.PixelNum;
        // The caller's line size is taken before mode and depth are overwritten: 2480 pixels give
        // 310 bytes at 1 bit and 1240 at 4 bits.
        m_convertedBytesPerLine = uint32_t(copy.PixelNum) * copy.BitsPerPixel / 8;
        copy.ScanMode = 2;
        copy.BitsPerPixel = 8;
    }
    if (!CGenericScanner::SetScanParameter(&copy)) return FALSE;
    m_padPixels = 0;
    m_padBytes = 0;

    m_windowY.Free();
    m_scaleModes = ScaleModes();
    // Kept before AdjustToDeviceResolution puts the unit's resolution into m_param; both scaling
    // windows need the asked and the device value.
    m_askedXRes = m_param.XRes;
    m_askedYRes = m_param.YRes;
    const uint32_t bits = m_param.BitsPerPixel;
    if (bits == 8 || bits == 24 || bits == 16 || bits == 48) {
        if (!AdjustToDeviceResolution(deviceX, deviceY)) {
            // The unit's pixel or line count would not fit the record: refused, not wrapped.
            orv::LogError("%u x %u at %u x %u dpi does not fit the unit's resolutions", m_param.PixelNum,
                          m_param.LineNum, m_param.XRes, m_param.YRes);
            SetError(kErrBadParameter, kDetailBadField);
            return FALSE;
        }
    } else if (!native) {
        orv::LogError("%u-bit pixels at %u x %u dpi cannot be resampled", bits, m_param.XRes, m_param.YRes);
    }
    record->WindowByte61 = 1;
    // Read after the adjustment, so these are the unit's counts; the requested ones stay in
    // m_requestedPixels and m_requestedLines.
    m_devicePixels = m_param.PixelNum;
    m_deviceLines = m_param.LineNum;
    if (m_scaleModes.x == kScaleReduce &&
        !m_windowX.Prepare(m_devicePixels, m_requestedPixels, m_askedXRes, m_param.XRes, WindowCorners().across)) {
        orv::LogError("no reduction of %u pixels at %u dpi to %u at %u dpi", m_devicePixels, m_param.XRes,
                      m_requestedPixels, m_askedXRes);
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    m_deviceBytesPerLine = uint32_t(m_param.PixelNum) * m_param.BitsPerPixel / 8;
    // SpoolSegment divides by this size, so a line of no bytes is refused here.
    if (m_deviceBytesPerLine == 0) return FALSE;
    WidenDeviceLine();
    const BOOL result = SetWindow(m_param);
    orv::LogTrace("CFlatbedModel::SetScanParameter() end %d", result);
    return result;
}

// Chooses the end of the page at which each scaling window is anchored. With neither flag set both
// corners are Last; a sheet's front gives First and First, a sheet's back side First and Last, and
// a back side pass without a sheet First and First.
CFlatbedModel::Corners CFlatbedModel::WindowCorners() const {
    const bool sheet = m_param.Source == 1 || m_param.Source == 4 || m_param.Source == 5 || (m_param.WindowByte42 & 0x80);
    const bool backSidePass = m_param.BackScan == 1 && m_param.BackScanDirection == 1;
    return {sheet || backSidePass ? Corner::First : Corner::Last, sheet == backSidePass ? Corner::Last : Corner::First};
}

void CFlatbedModel::ScanResolutions(const orv::LldScanParameter& p, uint16_t& x, uint16_t& y) const {
    x = DeviceResolution(p.XRes);
    y = DeviceResolution(p.YRes);
}

void CFlatbedModel::DropPadBytes(uint8_t* lines, uint32_t count) const {
    if (m_padBytes == 0) return;
    const uint32_t stride = LineStride();
    for (uint32_t i = 1; i < count; ++i)
        std::memmove(lines + size_t(i) * stride, lines + size_t(i) * m_deviceBytesPerLine, stride);
}

bool CFlatbedModel::InitVerticalScaling() {
    if (m_scaleModes.y == kScaleNone) return true;
    // Vertical scaling sees lines already reduced across, hence the caller's line size. It counts
    // samples, not bytes: 4960 bytes are 2480 samples at 16 bits.
    const uint32_t samples = m_callerBytesPerLine / (WideSamples() ? 2 : 1);
    return m_windowY.Init(m_deviceLines, m_requestedLines, m_askedYRes, m_param.YRes, WindowCorners().down, samples,
                          WideSamples());
}

// The vertical window keeps state from line to line, so a new page needs a fresh one, and rear
// lines left from the old page are dropped.
bool CFlatbedModel::RestartPageResampling() {
    m_rearChunk = nullptr;
    m_rearChunkLines = 0;
    m_windowY.Free();
    return InitVerticalScaling();
}

/* StartScan: vertical scaling, rear buffer, background, then the generic start. */
BOOL CFlatbedModel::StartScan() {
    // The rear page comes out of the ring and spool of the scan already started, so no second
    // start reaches the unit.
    if (RearPass()) return TRUE;
    if (m_scanBuffer || m_thread) {
        // A second start without StopScan: the running scan ends first, or its
        // reading thread would fill a ring that is freed under it.
        orv::LogError("StartScan while a scan runs: that scan is stopped first");
        EndScan();
    }
    if (!InitVerticalScaling()) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    // Needed only when rear lines are scaled or converted; otherwise ReadRear reads the file
    // straight into the caller's buffer. A device line of 7440 bytes makes it 446500 bytes.
    if (m_source == 4 && (Scales() || Converts())) {
        try {
            m_rearBuffer.assign(size_t(m_deviceBytesPerLine) * kRearPieceLines + 100, 0);
        } catch (const std::bad_alloc&) {
            SetError(kErrAllocation, kDetailAllocation);
            return FALSE;
        }
    }
    m_rearChunk = nullptr;
    m_rearChunkLines = 0;
    if (!m_backgroundKnown) {
        // Set before measuring, because MeasureBackground leaves the values alone for modes 0 and
        // 1, and source 0 is not measured at all.
        for (int c = 0; c < 3; ++c) m_background[c] = m_backgroundRear[c] = kBackgroundUnknown;
        if (m_source != 0 && !MeasureBackground()) return FALSE;
    }
    // Done before the generic start, so that button presses kept from an earlier scan are not
    // reported during this one.
    ClearButtonCache();
    return CGenericScanner::StartScan();
}

bool CFlatbedModel::MeasureBackground() {
    if (m_scanMode <= 1) return true;  // stays 0xFFFF
    const uint32_t lineBytes = m_param.PixelNum * (m_scanMode >= 3 ? 3u : 1u);
    // Source 4 needs room for both sides. With WindowByte61 at 8 and 2480 colour pixels, that is
    // 16 lines of 7440 bytes; a WindowByte61 of 0 counts as one line.
    const uint32_t lines = (m_param.WindowByte61 ? m_param.WindowByte61 : 1) * (m_source == 4 ? 2u : 1u);
    std::vector<uint8_t> work;
    try {
        work.assign(size_t(lineBytes) * lines + 100, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrWorkBuffer, kDetailAllocation);
        return false;
    }
    return GetBackgroundRaster(work.data(), lineBytes * lines) != FALSE;
}

/* GetBackgroundRaster: READ 0x9B, then the mean of the per-line reduced averages per channel. */
BOOL CFlatbedModel::GetBackgroundRaster(uint8_t* buffer, uint32_t length) {
    return ReadBackgroundRaster(buffer, length, m_param.PixelNum, m_param.XRes * 2u / 3u) ? TRUE : FALSE;
}

uint32_t CFlatbedModel::Pad(uint8_t* out, uint32_t lines, bool rear) {
    const uint32_t bpl = DeliveredBytesPerLine();
    // Binarised lines are lineart's; packed ones 4-bit gray.
    const uint8_t scanMode = m_binarise ? 0 : m_packNibbles ? 2 : m_param.ScanMode;
    return FillPadLines(scanMode, out, lines * bpl, rear, 0);
}

uint32_t CFlatbedModel::DeliveredBitsPerPixel() const {
    return m_binarise ? 1 : m_packNibbles ? 4 : m_param.BitsPerPixel;
}

// Expects lines packed at m_callerBytesPerLine. Where the stride is wider, the callers pass one
// line at a time.
void CFlatbedModel::Deliver(const uint8_t* lines, uint32_t count, uint8_t* out) {
    if (!Converts()) {
        std::memcpy(out, lines, size_t(count) * m_callerBytesPerLine);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* target = out + size_t(i) * m_convertedBytesPerLine;
        const uint8_t* source = lines + size_t(i) * m_callerBytesPerLine;
        if (m_binarise)
            BinarizeLine(target, source, kBinariseThreshold, m_convertedPixels);
        else
            PackNibbleLine(target, source, m_convertedPixels);
    }
}

// Reduces across first, then down, in the same buffer, and returns the new line count. The order
// is fixed: InitVerticalScaling set the vertical window up for lines of m_callerBytesPerLine,
// which they have only after the first step.
uint32_t CFlatbedModel::ReduceInPlace(uint8_t* lines, uint32_t count, size_t capacity) {
    if (m_scaleModes.x == kScaleReduce) {
        if (WideSamples())
            m_windowX.Reduce16(reinterpret_cast<const uint16_t*>(lines), reinterpret_cast<uint16_t*>(lines),
                               SamplesPerPixel(), count);
        else
            m_windowX.Reduce(lines, lines, SamplesPerPixel(), count);
    }
    // The asked lines stay in the buffer the unit's lines came in (at the
    // page's end the unit's last line may stand for one line more).
    if (m_scaleModes.y == kScaleReduce)
        count = m_windowY.Scale(lines, lines, count, uint32_t(capacity / m_callerBytesPerLine));
    return count;
}

bool CFlatbedModel::StartSpool() {
    m_spoolOffset = 0;
    m_spoolPath = RearSpoolPath();
    m_spoolStarted = 1;
    if (TruncateFile(m_spoolPath)) return true;
    orv::LogError("the rear spool %s cannot be written", m_spoolPath.c_str());
    return false;
}

bool CFlatbedModel::SpoolSegment(const ScanSegment& segment) {
    // The count comes from the padded line size, before the pad bytes go. Ten lines of 104 bytes
    // with 4 pad bytes are stored as 1000 bytes, which is why ReadRear steps through the file by
    // LineStride.
    const uint32_t lines = segment.bytes / m_deviceBytesPerLine;
    DropPadBytes(segment.data, lines);
    const uint32_t bytes = m_padBytes ? lines * LineStride() : segment.bytes;
    if (AppendToFile(segment.data, bytes, m_spoolPath)) return true;
    orv::LogError("the rear spool %s cannot be written", m_spoolPath.c_str());
    return false;
}

// A scan that cannot go on: the caller stops it.
BOOL CFlatbedModel::FailRead(const char* why) {
    orv::LogError("ReadScan fails: %s", why);
    m_batchActive = 0;
    // With the front pass cleared, the next StopScan cannot switch to the rear side and ends the
    // scan instead.
    m_frontPass = 0;
    return FALSE;
}

// Rear segments that the plain reader put into the ring after the front page go to the spool.
bool CFlatbedModel::DrainRearSegments() {
    while (m_readPosition) {
        ScanSegment& segment = *m_readPosition;
        // A failed wait still counts as success when the segment is empty and the thread has
        // ended: no more rear data will come.
        if (!WaitForSegment(segment)) return segment.filled == 0 && m_threadEnded;
        // Read before the release, after which the reading thread may fill the segment again.
        const bool last = segment.pageEnd != 0;
        if (segment.rear && !SpoolSegment(segment)) return false;
        m_readPosition = segment.next;
        ReleaseSegment(segment);
        if (last) return true;
    }
    return true;
}

/* The rear page of a two-sided scan, from the spool file: in pieces of 60
   device lines, each reduced both ways and converted like the front page. */
BOOL CFlatbedModel::ReadRear(uint8_t* buffer, uint32_t lines) {
    // The rear data still in the ring must be in the file before the first read, or a short file
    // would pass for the page's end.
    if (!DrainRearSegments()) {
        SetError(kErrTransfer, kErrTransfer);
        return FailRead("the rear page cannot be spooled");
    }
    const uint32_t bpl = DeliveredBytesPerLine();
    if (!Scales() && !Converts()) {
        const uint32_t want = lines * bpl;
        const uint32_t got = ReadFromFile(buffer, want, m_spoolOffset, m_spoolPath);
        m_spoolOffset += got;
        if (got < want) {
            // A partial last line is overwritten by padding. With 1000-byte lines, 10 asked and
            // 7400 bytes read, 7 lines stand and 3 are padded.
            const uint32_t whole = got / bpl;
            Pad(buffer + whole * bpl, lines - whole, true);
            m_padLines = lines - whole;
            m_endOfData = 1;
        }
        return TRUE;
    }
    // Lines reduced across lie at the caller's size; otherwise they keep the device's stride,
    // which may be wider than what is delivered.
    const uint32_t stride = m_scaleModes.x == kScaleReduce ? m_callerBytesPerLine : LineStride();
    uint32_t done = 0;
    while (done < lines) {
        // Lines left from the last piece go first, also those of an earlier call: a piece of 30
        // lines met by a request for 20 leaves 10 for the next.
        if (m_rearChunkLines > 0) {
            const uint32_t n = std::min(lines - done, m_rearChunkLines);
            for (uint32_t i = 0; i < n; ++i) Deliver(m_rearChunk + size_t(i) * stride, 1, buffer + size_t(done + i) * bpl);
            m_rearChunk += size_t(n) * stride;
            m_rearChunkLines -= n;
            done += n;
            continue;
        }
        const uint32_t lineBytes = LineStride();
        // Reached only when m_rearChunkLines is 0, so replacing the buffer leaves no pointer in
        // use behind.
        if (m_rearBuffer.size() < size_t(kRearPieceLines) * lineBytes)
            m_rearBuffer.assign(size_t(lineBytes) * kRearPieceLines + 100, 0);
        const uint32_t got = ReadFromFile(m_rearBuffer.data(), kRearPieceLines * lineBytes, m_spoolOffset, m_spoolPath);
        const uint32_t whole = got / lineBytes;
        // The offset moves by whole lines only. If 59500 bytes arrive for 1000-byte lines, it
        // advances 59000; the next read gets the 500 left, finds no whole line and ends the page.
        m_spoolOffset += uint64_t(whole) * lineBytes;
        if (whole == 0) {
            Pad(buffer + size_t(done) * bpl, lines - done, true);
            m_padLines = lines - done;
            m_endOfData = 1;
            return TRUE;
        }
        m_rearChunk = m_rearBuffer.data();
        // May give 0 lines when the vertical window needs more input; the loop then simply reads
        // the next piece.
        m_rearChunkLines = ReduceInPlace(m_rearChunk, whole, m_rearBuffer.size());
    }
    return TRUE;
}

/* ReadScan: whole lines from the ring, reduced to the request, converted or smoothed. */
BOOL CFlatbedModel::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    const uint32_t bpl = DeliveredBytesPerLine();
    // No scan (never started, or stopped): nothing to read from.
    if (!m_scanBuffer || m_segments.empty() || bpl == 0 || !buffer) return FALSE;
    // Bytes past the last whole line stay untouched: 10000 bytes at 310 per line are 32 lines, and
    // the last 80 bytes are not written.
    uint32_t lines = count / bpl;
    if (m_batchMode) m_pageLineCount += lines;
    m_padLines = 0;
    // Past the end, reads still succeed with padding only. m_padLines then equals the request,
    // from which ReadScanEx reports 0 lines.
    if (m_endOfData) {
        Pad(buffer, lines, RearPass());
        m_padLines = lines;
        return TRUE;
    }
    // The file must be emptied before the loop below, which may meet a rear segment among the
    // front ones.
    if (m_source == 4 && !m_spoolStarted && !StartSpool()) {
        SetError(kErrTransfer, kErrTransfer);
        return FailRead("no rear spool");
    }
    if (RearPass()) return ReadRear(buffer, lines);

    uint8_t* out = buffer;
    uint32_t delivered = 0;
    // Each turn is in one of three states: a held segment with lines left to deliver, a held
    // segment used up, or none held, when the next is taken from the ring.
    while (lines > 0) {
        if (m_chunkSegment && m_chunkLines > 0) {
            // Reduction overwrites the segment's own memory, so it must run once only, even when
            // the chunk is spread over several calls.
            if (!m_chunkPrepared) {
                m_chunkLines = ReduceInPlace(m_chunk, m_chunkLines, m_chunkSegment->segmentBytes);
                m_chunkPrepared = true;
                continue;
            }
            const uint32_t n = std::min(lines, m_chunkLines);
            const uint32_t stride = m_scaleModes.x == kScaleReduce ? m_callerBytesPerLine : LineStride();
            if (stride == m_callerBytesPerLine) {
                Deliver(m_chunk, n, out);
            } else {
                for (uint32_t i = 0; i < n; ++i) Deliver(m_chunk + size_t(i) * stride, 1, out + size_t(i) * bpl);
            }
            m_chunk += size_t(n) * stride;
            m_chunkLines -= n;
            out += size_t(n) * bpl;
            lines -= n;
            delivered += n;
            continue;
        }
        if (m_chunkSegment) {
            ScanSegment& segment = *m_chunkSegment;
            // The segment is held until its last line is copied, since m_chunk points into it. If
            // a request ends exactly at the page's last line, the loop stops before this test, and
            // the next call finds the end.
            const bool pageComplete = segment.pageEnd || m_linesTaken >= m_deviceLines;
            m_chunkSegment = nullptr;
            if (pageComplete) {
                m_padLines = lines;
                Pad(out, lines, false);
                m_endOfData = 1;
                // The mark goes before the release, while the segment still belongs to this side
                // of the ring.
                segment.ClearPageEnd();
                ReleaseSegment(segment);
                break;
            }
            ReleaseSegment(segment);
            continue;
        }
        ScanSegment& segment = *m_readPosition;
        if (!WaitForSegment(segment)) {
            orv::LogError("no image data: segment %u result %d", segment.index, static_cast<int>(segment.result));
            return FailRead("the unit's image data stopped");
        }
        m_readPosition = segment.next;
        // Rear data that arrives during the front pass is stored at once, so its place in the ring
        // is free for the reading thread again.
        if (segment.rear) {
            const bool spooled = SpoolSegment(segment);
            ReleaseSegment(segment);
            if (!spooled) {
                SetError(kErrTransfer, kErrTransfer);
                return FailRead("the rear page cannot be spooled");
            }
            continue;
        }
        // A page's last segment states its own lines; others are full unless the page has fewer
        // left. With 3508 device lines and 64 per segment, 3456 are taken after 54 segments, so
        // the next counts 52.
        uint32_t chunkLines = segment.pageEnd ? segment.validLines
                                              : std::min(m_linesPerSegment, m_deviceLines - m_linesTaken);
        m_linesTaken += chunkLines;
        DropPadBytes(segment.data, chunkLines);
        m_chunkSegment = &segment;
        m_chunk = segment.data;
        m_chunkLines = chunkLines;
        m_chunkPrepared = false;
    }
    // Only the lines really delivered are smoothed, not the padding. Rear lines never get here, as
    // ReadRear has returned before.
    if (!Converts() && (m_param.BitsPerPixel == 8 || m_param.BitsPerPixel == 24))
        SmoothLines(buffer, delivered, bpl, m_param.ScanMode);
    return TRUE;
}

BOOL CFlatbedModel::ReadScanEx(void* record) {
    auto* r = static_cast<orv::ReadScanExRecord*>(record);
    const uint32_t bpl = DeliveredBytesPerLine();
    if (!r || bpl == 0) return FALSE;
    const uint32_t lines = r->BytesAsked / bpl;
    const BOOL ok = ReadScan(0, r->Buffer, r->BytesAsked);
    // Padding is filled into the buffer but not counted: 100 lines asked with 30 of them padded
    // report 70.
    r->LinesDelivered = ok && m_endOfData ? lines - std::min(lines, m_padLines) : lines;
    if (!ok) r->LinesDelivered = 0;
    r->BytesDelivered = r->LinesDelivered * bpl;
    return ok;
}

/* StopScan: after the front page of a two-sided scan, switch to the rear pass. */
BOOL CFlatbedModel::StopScan() {
    // This branch stops nothing: ring and thread go on, and only the read state is reset, so that
    // ReadScan continues with the rear page.
    if (m_source == 4 && m_frontPass == 1 && m_frontPage == 1 && m_scanBuffer) {
        // A front segment whose last lines were taken by the last call is still
        // held: given back, or the reading thread could not refill its place
        // and the rear's segments would be drained out of order.
        if (m_chunkSegment) ReleaseSegment(*m_chunkSegment);
        m_chunkSegment = nullptr;
        m_chunk = nullptr;
        m_chunkLines = 0;
        m_rearSide = 1;
        m_frontPass = 0;
        m_frontPage = 0;
        m_linesTaken = 0;
        m_endOfData = 0;
        m_padLines = 0;
        m_rearChunk = nullptr;
        m_rearChunkLines = 0;
        // The rear page needs a vertical window of its own, starting at its first line.
        if (!InitVerticalScaling()) SetError(kErrAllocation, kDetailAllocation);
        return TRUE;
    }
    return EndScan();
}

BOOL CFlatbedModel::EndScan() {
    m_rearBuffer.clear();
    m_rearBuffer.shrink_to_fit();
    m_rearChunk = nullptr;
    m_rearChunkLines = 0;
    m_windowY.Free();
    m_endOfData = 0;
    m_rearSide = 0;
    // Makes the next two-sided scan empty the spool file before it stores anything.
    m_spoolStarted = 0;
    const BOOL result = CGenericScanner::StopScan();
    // Cleared once more after the generic stop, to drop presses cached while the scan was still
    // running.
    ClearButtonCache();
    return result;
}

/* TerminateDriver: a scan still running ends as a whole, the unit released. */
BOOL CFlatbedModel::TerminateDriver() {
    // StopScan would not do here: in the front pass of a two-sided scan it only switches sides.
    if (m_scanBuffer || m_thread) EndScan();
    return TRUE;
}

void CFlatbedModel::EndBatchPage() {
    CGenericScanner::EndBatchPage();
    if (m_source == 4) {
        // Pages alternate between front and rear. Going to the rear keeps the spool marked as
        // started, so its data survives; going back to a front page clears the mark, and the next
        // ReadScan empties the file.
        m_rearSide = m_rearSide ? 0 : 1;
        m_spoolStarted = m_rearSide;
    }
}

BOOL CFlatbedModel::GetADFStatus(uint8_t* status) {
    // The rear page is already on its way through ring or spool, so the feeder is reported as 1
    // without asking the unit.
    if (RearPass()) {
        *status = 1;
        return TRUE;
    }
    return CGenericScanner::GetADFStatus(status);
}

/* ReadPushButton: during a scan from the cache the reading thread fills, else from the unit. */
BOOL CFlatbedModel::ReadPushButton(orv::ButtonStatus* status) {
    // Cleared first, so a failed READ leaves no button shown as pressed.
    status->Pressed = 0;
    status->ButtonNumber = 0;
    if (g_Shared.ScanInProgress == 1) {
        CopyButtonCache(reinterpret_cast<uint8_t*>(status), kButtonStatusCopied);
        return TRUE;
    }
    uint8_t reply[kButtonStatusBytes] = {};
    if (!Read(kReadButtons, 0, reply, kButtonStatusBytes)) return FALSE;
    std::memcpy(status, reply, kButtonStatusCopied);
    return TRUE;
}

BOOL CFlatbedModel::WriteFlashRAMData(const uint8_t* data, uint32_t size, uint32_t mode) {
    if (mode == kFlashWholeImage) return Send(kSendFirmware, kFlashWholeQualifier, data, size) ? TRUE : FALSE;
    // Any other mode is the pieces' qualifier.
    return SendInPieces(kSendFirmware, mode, data, size) ? TRUE : FALSE;
}

BOOL CFlatbedModel::ReadFlashRAMData(uint8_t* buffer, uint32_t size, uint32_t mode) {
    // Uses the size that ReadFlashRAMInfo stored, so that call has to come first; ReadWholePrnu
    // refuses a size of 0.
    if (mode == kFlashWholeMode) return ReadWholePrnu(buffer, size, m_flashDataSize);
    return ReadInPieces(kReadFlashData, static_cast<uint8_t>(mode), buffer, size) ? TRUE : FALSE;
}

BOOL CFlatbedModel::ReadFlashRAMInfo(void* record) {
    return ReadFlashInformation(static_cast<uint8_t*>(record), m_flashDataSize) ? TRUE : FALSE;
}

BOOL CFlatbedModel::SendRawDataControl(const uint8_t* block) {
    // Nothing is sent yet: the block is only kept for ShadingCalibration and must be at least as
    // long as m_rawControl.
    std::memcpy(m_rawControl, block, sizeof(m_rawControl));
    return TRUE;
}

/* ShadingCalibration: the raw setup from the control block, then the position offset. */
BOOL CFlatbedModel::ShadingCalibration(uint32_t value) {
    // The position sent is relative to the last one, which the call updates: after 100, a block
    // asking for 250 sends a delta of 150.
    return SendShadingSteps(m_rawControl, m_lastRawPosition, value);
}

BOOL CFlatbedModel::ReadPRNURaw(uint8_t* buffer, uint32_t* length) {
    return Read(kReadPrnuRaw, 0, buffer, *length) ? TRUE : FALSE;
}

/* GetRawDataInfo: raw sensor lines, their histogram levels and window means. */
BOOL CFlatbedModel::GetRawDataInfo(void* record) {
    auto* r = static_cast<orv::RawDataInfo*>(record);
    // Bit 0 of Flags asks for one channel, bit 1 is passed on in the setup block, and bit 2 asks
    // for the geometry alone.
    const bool oneChannel = r->Flags & 1;
    uint8_t setup[kRawSetupBytes] = {};
    StoreBe16(setup, kRawSetupResolution);
    setup[2] = setup[3] = setup[4] = 1;
    setup[5] = setup[6] = setup[7] = 32;
    setup[8] = oneChannel ? 2 : 4;
    setup[9] = static_cast<uint8_t>(r->Flags & 2);
    uint8_t info[kRawInfoBytes] = {};
    if (!Send(kSendRawSetup, 0, setup, kRawSetupBytes) || !Read(kReadRawInfo, 0, info, kRawInfoBytes)) return FALSE;
    // Entry[1] is input here and must be read before the results below overwrite it.
    const RawGeometry g = RawGeometryFrom(info, oneChannel, r->Entry[1]);
    if (r->Flags & 4) {
        r->Entry[0] = static_cast<uint16_t>(g.pixels);
        r->Entry[1] = static_cast<uint16_t>(g.start);
        // The window is returned as start and length: 100 to 2500 becomes 100 and 2400.
        r->Entry[2] = static_cast<uint16_t>(g.end - g.start);
        return TRUE;
    }
    uint32_t lineBytes = g.channels * g.pixels;
    // The caller's line count times the unit's pixel count: a size this
    // process cannot hold is a work buffer that cannot be had.
    const uint64_t total = RawDataBytes(g);
    std::vector<uint8_t> raw;
    try {
        if (total > kMaxWorkBuffer) throw std::bad_alloc();
        raw.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        orv::LogError("raw data of %u lines of %u bytes cannot be held", g.lines, lineBytes);
        SetLastDriverError(kErrWorkBuffer);
        return FALSE;
    }
    // One READ per line. The entries are filled only after all lines have arrived, so a failure
    // midway leaves them as the caller set them.
    for (uint32_t line = 0; line < g.lines; ++line)
        if (!ReadPRNURaw(raw.data() + size_t(line) * lineBytes, &lineBytes)) return FALSE;
    AnalyseRawData(raw.data(), g, r->Entry);
    return TRUE;
}

}  // namespace kestrel
