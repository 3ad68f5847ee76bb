/*
 * Acts as a scanner driver without a device: it makes up pages as a byte gradient or a fixed JPEG
 * stream, and its own tags choose the number of pages, the size of the pieces, failures and
 * stalls. A batch start resets the page count, each page start advances it and resets the byte
 * position, and ScanReadData then hands out pieces until it throws the end of the zone. Scan
 * callbacks and dialog hooks add lines to one shared log, which exported functions return and
 * clear. Another export runs a dialog on the newest driver object, which NewSDKDriver records.
 */
#include "TestDriver.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KitCapabilities.h"
#include "KitDialogs.h"
#include "SDKDriverBaseC.h"
#include "SDKMsg.h"
#include "StockTags.h"
#include "orv/IsisErrors.h"

using namespace orv;
using namespace orv::kit;

namespace {
// Held by Note, TestDriverLog and TestDriverReset, the three functions that touch g_log. It does
// not cover g_newest.
std::mutex g_logLock;
std::string g_log;
// The newest driver object, for the dialogs no message opens.
orv::kit::SDKDriverBaseC* g_newest = nullptr;

// Adds one line for each event under the lock, so lines noted by different threads cannot mix.
void Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log += line;
    g_log += '\n';
}

// The page sizes are named constants because the table below stores their addresses as integers.
const char* const kPageSize0 = "Letter,8.5,11";
const char* const kPageSize1 = "A4,8.27,11.69";
const char* const kPageSize2 = "Legal,8.5,14";

// List entries use consecutive identifiers counted up from the list's base. The default page size
// is given as the text of an entry, not as its position. The row of zeros has to stay last, as it
// ends the table.
const SDKCapabilityC kCapabilities[] = {
    {cap::kSectionRow, cap::kSection},
    {cap::kWindowBits, cap::kWindowBitsAny},  // windows: Window (1690) has its number
    {cap::kResolutionDefault, 200},
    {cap::kResolutionList + 0, 100},
    {cap::kResolutionList + 1, 200},
    {cap::kResolutionList + 2, 300},
    {cap::kPageSizeDefault | cap::kText, reinterpret_cast<uintptr_t>(kPageSize1)},
    {(cap::kPageSizeList + 0) | cap::kText, reinterpret_cast<uintptr_t>(kPageSize0)},
    {(cap::kPageSizeList + 1) | cap::kText, reinterpret_cast<uintptr_t>(kPageSize1)},
    {(cap::kPageSizeList + 2) | cap::kText, reinterpret_cast<uintptr_t>(kPageSize2)},
    {0, 0},
};

// A long tag of the driver's own with a fixed choice list.
class CChoiceTag : public SDKTagLongC {
public:
    // Takes a function instead of a finished list because GetChoiceList returns a new object on
    // each call; keeping one pointer would hand the same object out twice.
    CChoiceTag(SDKDriverBaseC* d, const char* name, uint16_t number, std::function<SDKChoiceC*()> choices)
        : SDKTagLongC(d, name), m_number(number), m_choices(std::move(choices)) {}
    uint16_t TagNumber() override { return m_number; }
    SDKChoiceC* GetChoiceList() override { return m_choices(); }
    BOOL IsSavedToFile() override { return FALSE; }

private:
    uint16_t m_number;
    std::function<SDKChoiceC*()> m_choices;
};

// Contrast: 10 .. 200 in steps of 10, default 100.
class CContrastTag : public SDKStdTagLongC {
public:
    explicit CContrastTag(SDKDriverBaseC* d) : SDKStdTagLongC(d, isis::TAG_CONTRAST) {}
    SDKChoiceC* GetChoiceList() override { return new SDKChoiceRangeC(10, 200, 10, 100); }
};

// Brightness: one value per window.
class CBrightnessTag : public SDKStdTagLongC {
public:
    explicit CBrightnessTag(SDKDriverBaseC* d) : SDKStdTagLongC(d, isis::TAG_BRIGHTNESS) {}
    // Returns the number of index tags and points the caller at their names. The array is static
    // so that the pointer stays good after the return.
    int GetIndexTags(const char* const** names) override {
        static const char* const kIndex[] = {"Window"};
        *names = kIndex;
        return 1;
    }
};

// Window: 0 to 3.
class CWindowTag : public SDKStdTagLongC {
public:
    explicit CWindowTag(SDKDriverBaseC* d) : SDKStdTagLongC(d, isis::TAG_WINDOW) {}
    SDKChoiceC* GetChoiceList() override { return new SDKChoiceRangeC(0, 3, 1, 0); }
    BOOL IsSavedToFile() override { return FALSE; }
};

// KFactor: only with compression 3; reports 4 while disabled.
class CKFactorTag : public SDKStdTagLongC {
public:
    explicit CKFactorTag(SDKDriverBaseC* d) : SDKStdTagLongC(d, isis::TAG_KFACTOR) {}
    // Looks compression up on each call because its value can change at any time. Without a
    // compression tag in the driver's list KFactor counts as disabled.
    BOOL IsEnabled() override {
        SDKTagBaseC* compression = m_pKitDriver->FindTag(isis::TAG_COMPRESSION);
        return compression && compression->GetLong(0) == 3;
    }
    int32_t GetDisabledValue() override { return 4; }
};

// Two of the values steer other code: 3 enables KFactor, and ScanReadData compares the value with
// kCompressionJpeg to choose between the stream and the gradient.
class CCompressionTag : public SDKStdTagLongC {
public:
    explicit CCompressionTag(SDKDriverBaseC* d) : SDKStdTagLongC(d, isis::TAG_COMPRESSION) {}
    SDKChoiceC* GetChoiceList() override { return new SDKChoiceListLongC({1, 3, 7}, 1); }
    BOOL IsSavedToFile() override { return FALSE; }
};

// Unlike the tags that answer FALSE to IsSavedToFile, this one leaves the answer of its base class
// in place.
class CSettingTag : public SDKTagAsciiC {
public:
    explicit CSettingTag(SDKDriverBaseC* d) : SDKTagAsciiC(d, "TestSetting") {}
    uint16_t TagNumber() override { return kTagTestSetting; }
    SDKChoiceC* GetChoiceList() override { return new SDKChoiceAnyAsciiC("plain"); }
};

// Wraps a tag class, inherits its constructors and changes just the one answer, so a stock tag
// needs no class of its own for it.
template <typename T>
class CUnsaved : public T {
public:
    using T::T;
    BOOL IsSavedToFile() override { return FALSE; }
};

// Units (296) as the kit's area dialog lists them.
class CUnitsTag : public CUnsaved<SDKStdTagLongC> {
public:
    explicit CUnitsTag(SDKDriverBaseC* d) : CUnsaved<SDKStdTagLongC>(d, isis::TAG_RESUNIT) {}
    // The value is itself the position in the list. An index outside 0 to 2 gives an empty text
    // rather than null, so the caller can show the result as it is.
    const char* GetChoiceText(int i) override {
        static const char* const kNames[] = {"Pixels", "Inches", "Centimeters"};  // 0, 1, 2
        return i >= 0 && i < 3 ? kNames[i] : "";
    }
};

// PageSizeUI: the page size as the kit's area dialog shows it, a view of PageSize.
class CPageSizeUITag : public CUnsaved<SDKTagAsciiC> {
public:
    explicit CPageSizeUITag(SDKDriverBaseC* d) : CUnsaved<SDKTagAsciiC>(d, "PageSizeUI") {}
    // Keeps no value of its own: list, reading and writing all go to the PageSize tag, so the two
    // cannot differ. PageSize has to be in the driver's list whenever this tag is used.
    SDKChoiceC* GetChoiceList() override { return PageSize()->GetChoiceList(); }
    std::string GetAsciiValue() override { return PageSize()->GetAscii(); }
    void SetAsciiValue(const char* text) override { PageSize()->SetAscii(text); }

private:
    SDKTagBaseC* PageSize() { return m_pKitDriver->FindTag(isis::TAG_PAGESIZE); }
};

// Config_1 (1537): the scanner's name, the module's name text.
class CConfigTag : public CUnsaved<SDKStdConfig1C> {
public:
    using CUnsaved<SDKStdConfig1C>::CUnsaved;
    SDKChoiceC* GetChoiceList() override {
        // Starts out as zeros, so the choice gets an empty text if no name is written.
        char name[64] = {};
        m_pKitDriver->GetDriverString(isis::kStringName, name, sizeof name);
        return new SDKChoiceAnyAsciiC(name);
    }
};

class CTestDriver : public SDKDriverBaseC, public SDKSTIPassthroughC {
public:
    // Each tag receives the driver it belongs to, and members are built in the order of their
    // declaration, not of this list. The test settings start out harmless: no failing page, no
    // stall, no bound of the wait, and two pages. TestFailCode matters once TestFailPage names a
    // page. The gamma tags have the number 0 and are found by name.
    CTestDriver()
        : m_xres(this, isis::TAG_XRESOLUTION),
          m_yres(this, isis::TAG_YRESOLUTION),
          m_width(this, "ImageWidth", isis::TAG_IMAGEWIDTH, [] { return new SDKChoiceRangeC(1, 4096, 1, kTestDefaultWidth); }),
          m_length(this, isis::TAG_IMAGELENGTH),
          m_bits(this, isis::TAG_BITSPERSAMPLE),
          m_samples(this, isis::TAG_SAMPLESPERPIXEL),
          m_photometric(this, isis::TAG_PHOTOMETRICINTERPRETATION),
          m_compression(this),
          m_kfactor(this),
          m_window(this),
          m_brightness(this),
          m_contrast(this),
          m_pageSize(this, isis::TAG_PAGESIZE),
          m_pageSizeUI(this),
          m_units(this),
          m_config(this),
          m_scannerId(this, isis::TAG_SCANNERID),
          m_jobSep(this, isis::TAG_JOBSEPDETECTED, "JobSepDetected"),
          m_pages(this, "TestPages", kTagTestPages, [] { return new SDKChoiceRangeC(0, 20, 1, 2); }),
          m_failPage(this, "TestFailPage", kTagTestFailPage, [] { return new SDKChoiceRangeC(0, 20, 1, 0); }),
          m_lines(this, "TestLines", kTagTestLength, [] { return new SDKChoiceRangeC(1, 2000, 1, kTestDefaultLines); }),
          m_piece(this, "TestPiece", kTagTestPiece, [] { return new SDKChoiceRangeC(1, 65536, 1, 1000); }),
          m_failCode(this, "TestFailCode", kTagTestFailCode, [] { return new SDKChoiceRangeC(-32768, 0, 1, -4431); }),
          m_noSensor(this, "TestNoSensor", kTagTestNoSensor, [] { return new SDKChoiceRangeC(0, 1, 1, 0); }),
          m_stallBefore(this, "TestStallBefore", kTagTestStallBefore, [] { return new SDKChoiceRangeC(0, 100, 1, 0); }),
          m_scanWait(this, "TestScanWait", kTagTestScanWait, [] { return new SDKChoiceRangeC(0, 600000, 1, 0); }),
          m_setting(this),
          m_gamma(this, "GammaTableBuffer", 0,
                  [] { return new SDKChoiceRangeC(Rational{0, 1}, Rational{255, 1}, Rational{1, 1}, Rational{0, 1}, 256); }),
          m_gammaLength(this, "GammaTableBufferLength", 0, [] { return new SDKChoiceAnyLongC(0); }) {}

    ~CTestDriver() override {
        // An older object that goes away must not clear the pointer to a newer one. When the
        // newest goes, the pointer becomes null and does not return to an earlier driver.
        if (g_newest == this) g_newest = nullptr;
    }

    const SDKCapabilityC* GetCapabilities() override { return kCapabilities; }

    void NewDriver() override {
        // Noted before the base class runs, so the line is in the log even if that call throws.
        // StartDriver and EndDriver keep the same order.
        Note("NewDriver");
        SDKBaseClassC::NewDriver();
    }
    void StartDriver() override {
        Note("StartDriver");
        SDKBaseClassC::StartDriver();
    }
    void EndDriver() override {
        Note("EndDriver");
        SDKBaseClassC::EndDriver();
    }
    void ScanBatchStart(DWORD) override {
        // The log line also tells whether the calling thread runs at time-critical priority, which
        // a test can see in no other way from the log.
        Note(GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_TIME_CRITICAL ? "ScanBatchStart time-critical"
                                                                                    : "ScanBatchStart");
        // Without this a second batch would begin at the last page of the first one and find no
        // paper.
        m_page = 0;
    }
    BOOL ScanPageLoaded(DWORD) override {
        // m_page counts the pages already started, so with two pages the answer is yes at 0 and 1
        // and no at 2. With TestNoSensor set the answer is no even while pages remain, and
        // ScanPageStart still delivers them.
        const bool loaded = m_noSensor.GetLong(0) == 0 && m_page < m_pages.GetLong(0);
        Note(loaded ? "ScanPageLoaded yes" : "ScanPageLoaded no");
        return loaded;
    }
    void ScanPageStart(DWORD) override {
        if (m_page >= m_pages.GetLong(0)) {
            Note("ScanPageStart no page");
            throw static_cast<int>(isis::kNoPage);
        }
        // Counted before the failure check, so pages are numbered from 1 and a TestFailPage of 0
        // matches none. A page that fails still counts as started.
        ++m_page;
        Note("ScanPageStart window " + std::to_string(m_window.GetLong(0)));
        if (m_failPage.GetLong(0) == m_page) throw static_cast<int>(m_failCode.GetLong(0));
        m_sent = 0;
        m_pieces = 0;
    }
    void ScanForwardTags(DWORD flags) override {
        Note("ScanForwardTags");
        SDKBaseClassC::ScanForwardTags(flags);
        // Follows the base class's tags and carries the TestLines value, which is the number of
        // lines ScanReadData really delivers, whatever the ImageLength tag holds.
        PutScanMessage(new SDKMsgTagLongC(isis::TAG_IMAGELENGTH, m_lines.GetLong(0)));
    }
    // The kit's bound of the application's waits, when a test sets one.
    uintptr_t DeviceCapability(uint32_t id, uintptr_t defaultValue) override {
        // The identifier is compared first, so the tag is read for this one capability. A value of
        // 0 leaves the answer to the base class.
        if (id == cap::kScanWaitTimeout && m_scanWait.GetLong(0) > 0) return static_cast<uintptr_t>(m_scanWait.GetLong(0));
        return SDKBaseClassC::DeviceCapability(id, defaultValue);
    }
    // A device that stops answering: before the chosen piece the read waits
    // until the batch is cleared (at most a minute).
    void StallIfAsked() {
        // Pieces count from 1, so the default of 0 matches none. With 3, two pieces pass and the
        // third read stalls.
        if (++m_pieces != m_stallBefore.GetLong(0)) return;
        Note("ScanReadData stalls");
        // 3000 waits of 20 ms make the minute. A cancel, a stop or an aborted queue ends the wait
        // within one of them, and the read then goes on as usual.
        for (int i = 0; i < 3000 && !m_bCancelRequested && !m_bStopRequested && !m_qScan.m_lAbort; ++i) Sleep(20);
    }
    void ScanReadData(SDKMsgC** msg, DWORD) override {
        // Comes before the choice of format, so a stall also works for the JPEG stream.
        StallIfAsked();
        if (m_compression.GetLong(0) == isis::kCompressionJpeg) {
            // The page as the compressed stream a JPEG-producing driver hands over, in one piece.
            if (m_sent) throw static_cast<int>(isis::kEndOfZone);
            // Any value other than 0 marks the stream as delivered; the next read then throws the
            // end of the zone.
            m_sent = sizeof kTestJpegStream;
            *msg = SDKMsgDataC::Create(kTestJpegStream, sizeof kTestJpegStream);
            return;
        }
        const uint32_t bits = static_cast<uint32_t>(m_bits.GetLong(0) * m_samples.GetLong(0));
        // Rounds up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2 bytes, and 10 pixels
        // of 24 bits need 247 / 8 = 30.
        const uint32_t width = (static_cast<uint32_t>(m_width.GetLong(0)) * bits + 7) / 8;  // bytes per line
        const uint32_t total = width * static_cast<uint32_t>(m_lines.GetLong(0));
        // The end is thrown, not returned, and it takes one more read after the last piece to
        // reach it.
        if (m_sent >= total) {
            Note("ScanReadData end");
            throw static_cast<int>(isis::kEndOfZone);
        }
        uint32_t n = static_cast<uint32_t>(m_piece.GetLong(0));
        // Shortens the last piece: 2500 bytes in pieces of 1000 go out as 1000, 1000 and 500.
        // Pieces need not end at the end of a line.
        if (n > total - m_sent) n = total - m_sent;
        std::vector<uint8_t> bytes(n);
        for (uint32_t i = 0; i < n; ++i) {
            // The position within the page, not the piece, so the picture is the same however the
            // page is cut up. With lines of 200 bytes on page 1, byte 203 is column 3 and becomes
            // 3 * 4 + 1 = 13; larger values wrap at 256.
            const uint32_t at = m_sent + i;
            bytes[i] = static_cast<uint8_t>((at % width) * 4 + m_page);  // a gradient that differs per page
        }
        m_sent += n;
        *msg = SDKMsgDataC::Create(bytes.data(), n);
    }
    void ScanPageFinish(DWORD) override {
        Note("ScanPageFinish");
        // Goes out once the page's data is through and carries the page number, so a reader can
        // tell which page the message closes.
        PutScanMessage(new SDKMsgTagLongC(isis::TAG_JOBSEPDETECTED, m_page));
    }
    void ScanPageToAppFinish(DWORD) override { Note("ScanPageToAppFinish"); }
    void ScanBatchFinish(DWORD) override { Note("ScanBatchFinish window " + std::to_string(m_window.GetLong(0))); }
    void ScanCancel(DWORD) override { Note("ScanCancel"); }

private:
    SDKStdTagRatC m_xres, m_yres;
    CChoiceTag m_width;
    CUnsaved<SDKStdTagLongC> m_length, m_bits, m_samples, m_photometric;
    CCompressionTag m_compression;
    CKFactorTag m_kfactor;
    CWindowTag m_window;
    CBrightnessTag m_brightness;
    CContrastTag m_contrast;
    SDKStdTagAsciiC m_pageSize;
    CPageSizeUITag m_pageSizeUI;
    CUnitsTag m_units;
    CConfigTag m_config;
    SDKStdTagAsciiC m_scannerId;
    CUnsaved<SDKStdTagLongC> m_jobSep;
    CChoiceTag m_pages, m_failPage, m_lines, m_piece, m_failCode, m_noSensor, m_stallBefore, m_scanWait;
    CSettingTag m_setting;
    CChoiceTag m_gamma, m_gammaLength;  // reached by name only
    // Pages started in this batch, and so also the number of the current page, counted from 1.
    int m_page = 0;
    // Bytes of the current page handed out so far. ScanPageStart sets it back to 0, which also
    // makes the JPEG stream available again.
    uint32_t m_sent = 0;
    int m_pieces = 0;  // pieces of the page read
};
}  // namespace

// The assignment yields the new object, so it is recorded and returned in one step. With several
// drivers the last one made is the one the dialog export uses.
SDKDriverBaseC* NewSDKDriver() { return g_newest = new CTestDriver(); }

extern "C" const char* __stdcall TestDriverLog() {
    // The text is copied so that the caller can read it without the lock while other threads go on
    // adding lines. The pointer is good until the next call, which overwrites the copy.
    static std::string copy;
    std::lock_guard<std::mutex> lock(g_logLock);
    copy = g_log;
    return copy.c_str();
}

extern "C" int __stdcall TestDriverShowDialog(const char* name, const char* lacking) {
    if (!g_newest) return orv::isis::kBadArgument;
    // The tags named are out of the driver's list while the dialog shows.
    std::vector<SDKTagBaseC*> out;
    std::string names = lacking ? lacking : "";
    // Walks through a list separated by commas. For "A,B" the first comma is at 1, which gives
    // "A"; the next search finds none, so the end of the text, 3, closes "B", and start becomes 4
    // and ends the loop. Names that match no tag are passed over.
    for (size_t start = 0; start < names.size();) {
        const size_t comma = std::min(names.find(',', start), names.size());
        if (SDKTagBaseC* tag = g_newest->FindTagByName(names.substr(start, comma - start).c_str())) {
            // Takes the tag off the list without deleting it, which is why the pointer kept in out
            // can be registered again.
            g_newest->UnregisterTag(tag);
            out.push_back(tag);
        }
        start = comma + 1;
    }
    const int answer = g_newest->RunDialog(name, 0, 0);
    // Has to follow the dialog: later scans and dialogs need these tags back in the list.
    for (SDKTagBaseC* tag : out) g_newest->RegisterTag(tag);
    return answer;
}

extern "C" void __stdcall TestDriverReset() {
    std::lock_guard<std::mutex> lock(g_logLock);
    // Empties the log alone; a text fetched earlier is a copy and stays as it was.
    g_log.clear();
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The kit's dialog hooks, by the names the engine looks up: each notes the
// template, the event, whether the dialog window exists, the dialog state
// and its argument, whether every control of the dialog carries its control
// object, and the contrast the dialog shows.
namespace {
// The error code the start hooks hand to the engine, with 0 for none. It stays in force for each
// later dialog until it is set again.
int g_startFault = 0;

// True if each child window with an identifier has a pointer in its user data and there is at
// least one such child. A dialog without controls, or a null handle, therefore counts as unbound.
bool ControlsBound(HWND dialog) {
    int controls = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id <= 0 || id == 0xFFFF) continue;  // labels the engine leaves alone
        if (!GetWindowLongPtrA(child, GWLP_USERDATA)) return false;
        ++controls;
    }
    return controls > 0;
}

LONG NoteHook(const char* name, SDKDriverBaseC* driver, HWND dialog) {
    // May be null, as TestDriverShowDialog can take the tag off the list. The log then shows -1
    // and the change below is skipped.
    SDKTagBaseC* contrast = driver->FindTag(orv::isis::TAG_CONTRAST);
    // Written before the contrast is changed, so a start line shows the value the dialog opened
    // with. An exit line shows what the value is by then.
    Note(std::string(name) + (IsWindow(dialog) ? " window" : " no window") + " state " +
         std::to_string(driver->m_dwDialogState[0]) + "," + std::to_string(driver->m_dwDialogState[1]) +
         (ControlsBound(dialog) ? " bound" : " unbound") + " contrast " +
         std::to_string(contrast ? contrast->GetLong(0) : -1));
    // Start hooks change a value: Cancel must put it back, OK keep it.
    if (std::strstr(name, "start") && contrast) contrast->SetLong(0, 70);
    // A fault a window procedure hands to the engine.
    if (std::strstr(name, "start") && g_startFault) driver->SetDialogFault(g_startFault);
    // The same answer for every hook, so a fault reaches the engine through SetDialogFault and not
    // through this result.
    return 0;
}
}  // namespace

// Set before a dialog is opened, since the start hooks read it.
extern "C" void __stdcall TestDriverStartFault(int code) { g_startFault = code; }

// Pastes the template's name into three exported functions, so AREADIALOG gives AREADIALOG_start,
// AREADIALOG_exit and AREADIALOG_exitcancel. The logged name carries the event after a space, and
// NoteHook looks for "start" in it.
#define TEST_DIALOG_HOOKS(NAME)                                                                                    \
    extern "C" LONG __stdcall NAME##_start(SDKDriverBaseC* d, HWND w) { return NoteHook(#NAME " start", d, w); } \
    extern "C" LONG __stdcall NAME##_exit(SDKDriverBaseC* d, HWND w) { return NoteHook(#NAME " exit", d, w); }   \
    extern "C" LONG __stdcall NAME##_exitcancel(SDKDriverBaseC* d, HWND w) {                                     \
        return NoteHook(#NAME " exitcancel", d, w);                                                               \
    }
// The About box with what this driver has: its name, its version, and no
// certificate; it has no device, so the rows of one are hidden.
extern "C" LONG __stdcall ABOUTDIALOG_start(SDKDriverBaseC* d, HWND w) {
    char text[128] = {};
    for (const auto& [id, string] :
         {std::pair{IDC_ABOUT_NAME, orv::isis::kStringName}, std::pair{IDC_ABOUT_DRIVER_VERSION, orv::isis::kStringVersion}}) {
        // Emptied for each row, so a string that is not filled in shows as blank and not as the
        // row before it.
        text[0] = '\0';
        d->GetDriverString(string, text, sizeof text);
        SetDlgItemTextA(w, id, text);
    }
    SetDlgItemTextA(w, IDC_ABOUT_CERTIFIED, "Not certified");
    for (int id : {IDC_ABOUT_KELVO_VERSION, IDC_ABOUT_FIRMWARE_LABEL, IDC_ABOUT_FIRMWARE, IDC_ABOUT_SERIAL_LABEL,
                   IDC_ABOUT_SERIAL, IDC_ABOUT_COUNTER_LABEL, IDC_ABOUT_COUNTER, IDC_ABOUT_POWER_OFF,
                   IDC_ABOUT_HOST_NAME_LABEL, IDC_ABOUT_HOST_NAME, IDC_ABOUT_HOST_VERSION,
                   IDC_ABOUT_FEEDER_FIRMWARE_LABEL, IDC_ABOUT_FEEDER_FIRMWARE, IDC_ABOUT_FEEDER_SERIAL_LABEL,
                   IDC_ABOUT_FEEDER_SERIAL, IDC_ABOUT_FEEDER_COUNTER_LABEL, IDC_ABOUT_FEEDER_COUNTER, IDC_ABOUT_RIGHTS,
                   IDC_ABOUT_ACKNOWLEDGEMENT})
        ShowWindow(GetDlgItem(w, id), SW_HIDE);
    // Called last, after the rows are filled, so About also gets the contrast change and the fault
    // that the other start hooks apply.
    return NoteHook("ABOUTDIALOG start", d, w);
}
// Written out by hand because About has a start hook of its own; the macro would define that one a
// second time.
extern "C" LONG __stdcall ABOUTDIALOG_exit(SDKDriverBaseC* d, HWND w) { return NoteHook("ABOUTDIALOG exit", d, w); }
extern "C" LONG __stdcall ABOUTDIALOG_exitcancel(SDKDriverBaseC* d, HWND w) {
    return NoteHook("ABOUTDIALOG exitcancel", d, w);
}
// One use for each template with the plain hooks. A new template needs a line here for its hooks
// to reach the log.
TEST_DIALOG_HOOKS(AREADIALOG)
TEST_DIALOG_HOOKS(SETDIALOG)
TEST_DIALOG_HOOKS(MOREDIALOG)
TEST_DIALOG_HOOKS(CONFIGUREDIALOG)
TEST_DIALOG_HOOKS(PAGESIZEDIALOG)
TEST_DIALOG_HOOKS(CERTIFIEDDIALOG)

extern "C" LONG __stdcall OrvSDKRunScannerUtility(SDKDriverBaseC* d, HWND w) {
    // The name does not contain "start", so this hook writes its line and leaves the contrast and
    // the fault alone. The same holds for the help hook below.
    return NoteHook("OrvSDKRunScannerUtility", d, w);
}
extern "C" LONG __stdcall OrvAreaHelpFunc(SDKDriverBaseC* d, HWND w) { return NoteHook("OrvAreaHelpFunc", d, w); }
