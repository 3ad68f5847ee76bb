// The generic model of the SCSI-style scanner family the unit belongs to: it
// identifies the unit from its INQUIRY data, turns scan parameters into a SET
// WINDOW, and reaches the NVM, gamma, lamp, power times, status and calibration.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Calibration.h"
#include "CommandBlock.h"
#include "DeviceTransport.h"
#include "LineFunctions.h"
#include "LineResampling.h"
#include "ScanValues.h"
#include "ScanSegment.h"
#include "ScannerDevice.h"
#include "WindowDescriptor.h"

namespace kestrel {

// Interface types as the model's constructor numbers them.
enum ModelInterfaceType : int {
    kModelIfScsiPassThrough = 1,
    kModelIfUsb = 3,
    kModelIfNetwork = 4,
    kModelIfSecondSet = 5,
    kModelIfUsbAlternate = 6,
};

// Data type codes of READ(10) and SEND(10).
enum DataType : uint8_t {
    kReadImage = 0x00,
    kReadCalibrationInfo = 0x60,
    kReadWhiteOneChannel = 0x61,
    kReadWhiteThreeChannels = 0x62,
    kReadAccessory = 0x64,
    kReadDark = 0x66,
    kReadNvm = 0x69,
    kReadBackImageInfo = 0x80,
    kReadLamp = 0xA0,
    kReadButtons = 0xA1,
    kReadFlashInfo = 0x6A,
    kReadFlashData = 0x6B,
    kReadFlashSizeInfo = 0x70,
    kReadFlashWhole = 0x71,
    kReadFirmwareStatus = 0x90,
    kReadRawInfo = 0x99,
    kReadPrnuRaw = 0x9A,
    kReadBackgroundRaster = 0x9B,
    kSendOffset = 0x88,
    kSendFirmware = 0x86,
    kSendRawSetup = 0x93,
    kSendGamma = 0x81,
    kSendShading = 0x82,
    kSendNvm = 0x85,
    kSendLamp = 0xA0,
    kSendPowerSave = 0xA2,
    kSendPowerOff = 0xA5,
    kSendNvmAddress = 0xD0,
};

// INQUIRY: the device's line width in pixels at 300 dpi, big-endian.
constexpr uint32_t kInquiryLineWidth300 = 85;

constexpr uint16_t kNvmQualifierWhole = 0;
constexpr uint16_t kNvmQualifierPartial = 2;  // two 16-bit values at the address of SEND 0xD0

enum LampStatus : uint8_t { kLampOff = 0, kLampReady = 1, kLampWarming = 2 };

class CGenericScanner : public CScannerDevice {
public:
    // The model name is not used. Throws DriverError when the transport cannot be made.
    CGenericScanner(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType);
    // A scanner object on a transport made elsewhere (a unit answering from
    // memory, for measuring the driver's own work).
    explicit CGenericScanner(std::unique_ptr<CDeviceTransport> transport);
    ~CGenericScanner() override;

    BOOL InitializeScanner() override;
    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL GetScannerAbility(orv::LldScannerAbilityOld* record) override;
    BOOL GetScannerAbilityEx(orv::LldScannerAbility* record) override;
    BOOL ReadNVMData(orv::NvmData* record) override;
    BOOL WriteNVMData(const orv::NvmData* record) override;
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL ReadScanEx(void* record) override;
    BOOL TerminateDriver() override;
    BOOL GetScannerStatus(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode, uint8_t* errorCode) override;
    BOOL GetScannerStatusEx(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode, int32_t* errorCode) override;
    BOOL InitializeNVM(const orv::NvmData* record) override;
    BOOL TestNVM() override;
    BOOL GetLightStatus(uint8_t* status) override;
    BOOL SetGamma16BitTable(const uint16_t* table, uint32_t channel, uint32_t size) override;
    BOOL SetSpeedMode(uint32_t flag) override;
    BOOL DoCalibration(uint32_t a, uint32_t b, uint32_t c) override;
    BOOL DetectOtherAccessories(uint8_t* buffer, uint32_t size) override;
    BOOL SetPowerSaveTime(uint32_t time) override;
    BOOL SetPowerOffTime(uint32_t time) override;
    BOOL ResetPushButton() override;
    BOOL CheckPushButton(void* record) override;
    BOOL LampOn() override;
    BOOL LampOff() override;
    BOOL ReadPushButton(orv::ButtonStatus* status) override;
    BOOL InitialButton(orv::ButtonInfo* info) override;
    BOOL GetADFStatus(uint8_t* status) override;
    BOOL SendEdgeData(const uint16_t* record, uint32_t kind) override;
    BOOL GetBackImageInfo(orv::BackImageInfo* record) override;
    BOOL GetBackImage(uint8_t* buffer, uint32_t size) override;
    BOOL SetPosition(const uint8_t* code) override;
    BOOL GetPinStatus(uint8_t* status) override;
    BOOL GetPaperSize(uint16_t* size) override;
    // Reads the background raster (READ 0x9B, both sides for two-sided scans)
    // and keeps each channel's mean of the first half inch as the background.
    BOOL GetBackgroundRaster(uint8_t* buffer, uint32_t length) override;

    // Scan reading: the reading thread fills a ring of segments that each
    // model's own ReadScan empties. This ReadScan is for a scan without the
    // thread (deferred and never started): whole lines straight from the unit
    // into the scan buffer. Once the scan's reading thread has started it
    // fails, logged: a page has one reader.
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StartScan() override;
    BOOL StopScan() override;
    BOOL DoCancel() override;
    void EndBatchPage() override;
    void CountBatchPage() override;

    /* 85 */ virtual BOOL AllocateScanBuffer();
    /* 86 */ virtual BOOL AllocateBatchBuffer();

    // Line work of the other device models.
    // Has the model read and evaluate the background raster; line art and
    // halftone read none (white).
    bool FetchBackgroundRaster();
    // 0, or 127 when the accumulator cannot be had.
    int InitAverageY(uint32_t sourceLines, uint32_t targetLines, uint8_t sampleBits, uint8_t channels,
                     uint32_t samples);
    // 1 when `out` received an output line, 0 when `in` was only gathered.
    int AverageLineY(uint8_t* out, const uint8_t* in);
    void FreeAverageY();
    bool AverageLinesX(uint8_t* out, const uint8_t* in, uint8_t channels, uint32_t lines, uint16_t outPixels,
                       uint16_t inPixels);
    bool ConvertLineOrder(uint8_t* data, uint32_t length);
    // Lines of the reading ring, in the order they arrive.
    bool CorrectPixelStagger(uint8_t* data, uint32_t lines, uint16_t distance, uint32_t firstColourPixel,
                             uint32_t firstGrayPixel);
    void ResetPixelStagger() { m_stagger = StaggerState(); }
    bool EnlargeLines(uint8_t* out, const uint8_t* in, uint16_t lines, uint16_t outPixels, uint8_t areaFactor);

    // The line functions (LineFunctions.h) on the scan's own state.
    // Rewrites the scan's parameters for the device resolutions (pixel counts
    // a multiple of the scan mode's pixel step) and sets the scale modes;
    // false, with the parameters as they were and no scaling, when the
    // device's pixel or line count would not fit them.
    bool AdjustToDeviceResolution(uint16_t deviceX, uint16_t deviceY);
    // Across by the scan's x-scale mode; each source line's cuts (pixels
    // outside the `sourcePixels` used) are the model's.
    void ScaleLinesX(uint32_t sourcePixels, uint32_t targetPixels, const uint8_t* source, uint8_t* target,
                     uint32_t samplesPerPixel, uint32_t lines) const;
    // Down, the state carried from call to call: 1, or 127 when the
    // accumulator cannot be had. Bit class 16 scales 16-bit samples.
    int InitScaleY(uint32_t sourceLines, uint32_t targetLines, uint32_t bitClass, uint32_t bytesPerPixel,
                   uint32_t sourceBytesPerLine, uint32_t targetBytesPerLine);
    // Lines of the target bytes per line; returns the lines produced.
    uint32_t ScaleLinesY(const uint8_t* source, uint8_t* target, uint32_t lines);
    void FreeScaleY();
    static void BinarizeLine(uint8_t* target, const uint8_t* source, uint8_t threshold, uint32_t pixels);
    // Whole lines of the delivered depth after the end of a page: the side's
    // background colour, or for lineart and halftone the fill byte. Returns
    // the lines filled.
    uint32_t FillPadLines(uint8_t scanMode, uint8_t* target, uint32_t bytes, bool rear, uint8_t fillByte);
    const uint16_t* Background(bool rear) const { return rear ? m_backgroundRear : m_background; }
    bool BackgroundKnown() const { return m_backgroundKnown != 0; }

    // The model's debug flag: when on, DoCalibration keeps its header and
    // tables in "table.data" in the temporary folder. Off unless a developer
    // (or a test) turns it on; the API has no way to.
    void SetDebugFlag(bool on) { m_debugFlag = on; }

    // What the API layer asks of every model.
    bool IsBatchActive() const { return m_batchActive != 0; }
    bool IsCancelled() const { return m_cancel != 0; }
    CDeviceTransport* Transport() const { return m_transport.get(); }

protected:
    static std::unique_ptr<CDeviceTransport> MakeTransport(uint16_t vendorId, uint16_t productId, int interfaceType);
    CommandBlock10 MakeScanBlock(uint8_t control) const;
    // READ 0x9B of `pixels` a line (both sides when two-sided) and the mean of
    // the first `samples` pixels per channel as the background.
    bool ReadBackgroundRaster(uint8_t* buffer, uint32_t length, uint32_t pixels, uint32_t samples);
    BOOL SetWindow(const orv::LldScanParameter& p);
    void DecideBatchMode(const orv::LldScanParameter& p, const std::vector<uint8_t>& block);

    // The reading thread and its parts.
    static DWORD WINAPI ReadingThreadEntry(void* self);
    // The reading thread's work; it ends with FinishReadingThread.
    virtual void ReadingThread();
    void FinishReadingThread();
    // A model that starts its reading thread itself (at its first ReadScan) says so.
    virtual bool DefersReadingThread() const { return false; }
    // False (error 250) when the thread cannot be made.
    bool StartReadingThread();
    bool ReadPage(bool interleaved);
    bool ReadBatch();
    bool ReadSegment(uint32_t bytes, uint32_t lines, bool rear);
    // Divides the scan buffer among `segmentCount` descriptors of whole lines
    // linked into a ring (every ring, not only batch mode's).
    bool BuildBatchRing(uint32_t segmentCount);
    // A ring of `segments` over `size` bytes (plus the spare bytes) from the heap.
    BOOL AllocateRing(uint32_t size, uint32_t segments);
    // Batch mode's ring: an even count of segments of `segmentBytes` (whole
    // lines) over half the physical memory, halved until it can be had, at least 6.
    BOOL AllocateBatchRing(uint64_t segmentBytes);
    void FreeScanBuffer();
    void CloseScanHandles();
    // Wakes the reading thread and waits until it has ended.
    void EndReadingThread();
    // Waits until the segment at the read position is filled; false when none will be.
    bool WaitForSegment(ScanSegment& segment);
    void ReleaseSegment(ScanSegment& segment);
    void ResetPageState();
    // The button status the reading thread keeps during a scan; both threads
    // reach it, always under its lock.
    void ClearButtonCache();
    void CopyButtonCache(uint8_t* out, uint32_t bytes);
    // Batch mode: what SET WINDOW and the gamma tables were, for the next page.
    void KeepGammaTable(uint32_t channel, const uint8_t* table, uint32_t length);
    bool ResendBatchSetup();
    bool CountPageDone();
    uint32_t DeviceBytesPerLine() const { return m_deviceBytesPerLine; }
    // The lines the caller gets, as FillPadLines fills them; a model that
    // converts the device's lines says so.
    virtual uint32_t DeliveredBitsPerPixel() const { return m_param.BitsPerPixel; }
    virtual uint32_t DeliveredBytesPerLine() const { return m_callerBytesPerLine; }
    // The rear page of a two-sided scan is pending: the calls that would restart
    // the unit do nothing.
    bool RearPass() const { return m_source == 4 && m_frontPass == 0; }
    // The next device line of the reading ring, waiting for the reading thread
    // (bounded by its end); null when none will come. `prepare` sees each
    // segment once, as it becomes the current one; a used-up segment is freed
    // and the thread told.
    // The flatbed model's gamma: nothing on the rear pass, else kept for later
    // batch pages and sent (SEND 0x81, qualifier channel - 1).
    BOOL SendKeptGamma(const uint8_t* table, uint32_t channel, uint32_t size);
    // SEND 0x81 of channels 1 to 3 only; the fill byte of short reads follows
    // the table (byte 199) for gray and colour, white for line art.
    BOOL SendChannelGamma(const uint8_t* table, uint32_t channel, uint32_t size);
    // Whole lines of the ring to the caller; each segment is put in pixel order
    // first (ConvertLineOrder) when `convert` says so for this scan.
    BOOL CopyRingLines(uint8_t* buffer, uint32_t count, bool convert);
    // After the front page of a two-sided scan: the rear page follows in the
    // ring; what is left of the front page is dropped. False when no rear page is due.
    bool TurnToRearPage();
    const uint8_t* TakeRingLine(void (*prepare)(CGenericScanner&, ScanSegment&) = nullptr);
    // The spooled rear page of two-sided scans (models 5, 10, 17): while the
    // front page is read, the rear segments met in the ring (prepared) go to
    // "RearRaw.raw", emptied at the start of each sheet; the rear page is read
    // back from it. Each returns false when the spool cannot be written.
    bool StartRearSpool();
    bool SpoolRearSegment(const ScanSegment& segment);
    // The rear segments still in the ring, up to the rear page's end, to the spool.
    bool DrainRearToSpool(void (*prepare)(CGenericScanner&, ScanSegment&));
    // The rear page's next `lines` from the spool, once the ring's rear
    // segments are in it; `got` receives the whole lines the spool had.
    bool ReadSpooledRear(uint8_t* buffer, uint32_t lines, uint32_t& got,
                         void (*prepare)(CGenericScanner&, ScanSegment&) = nullptr);
    // A two-sided page of the spooling models: the front from the ring (the
    // rear segments met go to the spool), the rear from the spool. Lines of a
    // rear page the spool lacks, and with `fillFront` those of a front page the
    // unit ended early, are made by `fill`. Segments are put in pixel order
    // first when `convert` says so.
    BOOL ReadSpooledSides(uint8_t* buffer, uint32_t lines, bool convert, bool fillFront,
                          void (*fill)(CGenericScanner&, uint8_t*, uint32_t bytes));
    // The next sheet of a two-sided batch starts a new spool.
    void EndRearSpool() { m_rearSpoolStarted = 0; }
    // A two-sided batch page ended: the next page is the other side.
    void TurnBatchSide();
    // Models 9 and 10 count the lines the caller asked for of a page against
    // its LineNum: the front page of a two-sided scan ends once all its lines
    // were asked for.
    struct AskedPage {
        uint32_t expected = 0;
        uint32_t asked = 0;
    };
    // Their StopScan: between the two pages of a two-sided scan only the page
    // changes; a front page stopped early, or the rear page, ends the scan.
    BOOL StopAskedPage(AskedPage& page);
    // Their GetADFStatus: the rear page's paper is the front page's sheet.
    BOOL SheetADFStatus(uint8_t* status);

    // Each stores the transport's result as the last device result.
    bool Run(const CommandBlock10& block);
    bool RunIn(const CommandBlock10& block, uint8_t* buffer, uint32_t length);
    bool RunOut(const CommandBlock10& block, const uint8_t* buffer, uint32_t length);
    bool Read(uint8_t dataType, uint8_t qualifier, uint8_t* buffer, uint32_t length);
    bool Send(uint8_t dataType, uint16_t qualifier, const uint8_t* buffer, uint32_t length);
    bool StatusRead(uint8_t item, uint8_t* buffer, uint8_t length);
    bool SendBe16(uint8_t dataType, uint16_t value);
    // READ 0x00 of image data, split in two when the count is a multiple of 64.
    // `before`: the bytes the first READ of a split delivered when the second failed, else 0.
    bool ReadImageData(uint8_t* buffer, uint32_t count, uint32_t* before = nullptr);
    void SetError(uint8_t error, int32_t detail = -1);

    // Flash, PRNU and shading steps the flatbed model and the second family
    // share (FlashAccess.cpp). SEND or READ in pieces of at most 0x8000 bytes;
    // a qualifier past 16 bits is refused (117).
    bool SendInPieces(uint8_t dataType, uint32_t qualifier, const uint8_t* data, uint32_t size);
    bool ReadInPieces(uint8_t dataType, uint8_t byte3, uint8_t* buffer, uint32_t size);
    // READ 0x6A turned to host order, then READ 0x70: the PRNU size the format
    // stands for replaces a differing third size; `prnuSize` keeps the unit's.
    bool ReadFlashInformation(uint8_t* record /* 40 bytes */, uint32_t& prnuSize);
    // READ 0x71 of the unit's whole PRNU data, cut to the caller's buffer (cleared first).
    BOOL ReadWholePrnu(uint8_t* buffer, uint32_t size, uint32_t prnuSize);
    // SEND 0x93 from the raw-data control record, then SEND 0x88 of the move
    // from the last position.
    BOOL SendShadingSteps(const uint8_t* rawControl /* 33 bytes */, int32_t& lastPosition, uint32_t value);
    // The PRNU diagnostic: the raw lines to "Prnu.dat" and the 40-byte result
    // of each colour's extremes.
    BOOL ReadPrnuRawDataInfo(uint8_t* result /* 40 bytes */);
    // The calibration's header and tables to its debug file; a file that
    // cannot be written is logged and the calibration goes on.
    void KeepCalibrationDump(const uint8_t* info, const CalibrationShape& shape, const std::vector<ShadingSend>& sends);

    std::unique_ptr<CDeviceTransport> m_transport;
    std::unique_ptr<std::array<uint8_t, kInquiryBytes>> m_inquiry;

    volatile LONG m_batchActive = 0;
    volatile LONG m_lastResult = 0;
    uint32_t m_modelFlags = 0;
    uint32_t m_capabilities = 0;
    bool m_debugFlag = false;
    orv::LldScannerAbility m_ability{};
    orv::LldScanParameter m_param{};
    orv::LldScanParameter* m_paramPointer = nullptr;

    // Derived scan values.
    uint8_t m_scanMode = 0;
    uint8_t m_source = 0;
    uint32_t m_callerBytesPerLine = 0;
    uint32_t m_deviceBytesPerLine = 0;
    uint32_t m_planeBytes = 0;
    uint32_t m_requestedPixels = 0, m_requestedLines = 0;
    uint32_t m_devicePixels = 0, m_deviceLines = 0;
    uint8_t m_bitClass = 0;
    uint8_t m_channels = 1;
    uint32_t m_pixelStep = 0;
    uint32_t m_resolution = 0;
    bool m_lineart = false;
    bool m_speedMode = false;
    bool m_scanControlOption = false;
    int32_t m_sendWindow = 1;
    int32_t m_frontPass = 1;
    int32_t m_frontPage = 1;
    ColorGains m_gains;

    std::array<uint8_t, 16> m_buttonCache{};
    CRITICAL_SECTION m_buttonLock;
    uint16_t m_background[3] = {};
    uint16_t m_backgroundRear[3] = {};
    int32_t m_backgroundKnown = 0;
    uint32_t m_segmentCount;

    // Reading state of one scan.
    uint8_t* m_scanBuffer = nullptr;
    uint32_t m_scanBufferSize = 0;
    std::vector<ScanSegment> m_segments;
    ScanSegment* m_writePosition = nullptr;
    ScanSegment* m_readPosition = nullptr;
    uint32_t m_linesPerSegment = 0;
    uint32_t m_segmentBytes = 0;
    uint32_t m_linesRead = 0;    // by the reading thread, this page
    uint32_t m_linesTaken = 0;   // by the consumer, this page
    volatile LONG m_pageEnded = 0;
    volatile LONG m_stop = 0;
    volatile LONG m_threadEnded = 0;
    volatile LONG m_cancel = 0;
    int32_t m_endOfData = 0;
    uint32_t m_padLines = 0;
    uint32_t m_pageLineCount = 0;
    // The segment being consumed.
    ScanSegment* m_chunkSegment = nullptr;
    uint8_t* m_chunk = nullptr;
    uint32_t m_chunkLines = 0;
    bool m_chunkPrepared = false;
    // The page's last segment (the unit reported its end) was taken.
    int32_t m_takenPageEnd = 0;
    // The rear spool: its path, started for this sheet, the bytes handed out,
    // the device lines in it; whether the front reader spools rear segments.
    std::string m_rearSpoolPath;
    int32_t m_rearSpoolStarted = 0;
    uint64_t m_rearSpoolOffset = 0;
    uint32_t m_rearLinesSpooled = 0;
    bool m_spoolRearSegments = false;
    HANDLE m_eventCancel = nullptr;
    HANDLE m_eventImage2Mem = nullptr;
    HANDLE m_eventReadScan = nullptr;
    HANDLE m_eventBatch = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    // Batch mode.
    int32_t m_batchMode = 0;
    volatile LONG m_pagesExpected = 0;  // counted up by the batch thread
    uint32_t m_pagesDone = 0;
    volatile LONG m_batchDecided = 0;   // the batch thread said its last word
    std::vector<uint8_t> m_windowCopy;
    std::array<std::vector<uint8_t>, 4> m_gammaCopies;
    uint32_t m_gammaCopyLength = 0;
    ScaleModes m_scaleModes;
    // Pixels of each source line ScaleLinesX leaves out, left and right.
    uint32_t m_scaleCutLeft = 0, m_scaleCutRight = 0;
    LineScalerY m_scaleY;
    // The other models' vertical averaging (unit, step, remainder, weight,
    // samples, accumulator) and stagger repair (lead, trail, line counter).
    AverageYState m_averageY;
    StaggerState m_stagger;
};

}  // namespace kestrel
