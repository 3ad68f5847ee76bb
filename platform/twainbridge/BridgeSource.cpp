/*
 * Answers TWAIN calls by driving an ISIS session. Entry passes each call to Dispatch, which checks
 * message, data and state and hands it to a method; m_state runs from 3 (closed) over 4 (open), 5
 * (enabled) and 6 (page ready) to 7 (transferring). Settings are made in state 4, either kept in
 * members or sent to the driver's tags. From MSG_ENABLEDS on, ReadPage fetches a page once into
 * m_page and m_format, which the image information and the three kinds of transfer share until
 * DropPage. A failing call leaves its condition code in m_condition for DAT_STATUS.
 */
#include "BridgeSource.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "CallLog.h"
#include "Containers.h"
#include "DibImage.h"
#include "JpegPage.h"
#include "TiffWriter.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace orv::twainbridge {

using namespace orv::isis;

namespace {
// Modules loaded by bare name at MSG_OPENDS, so that preloaded copies serve.
constexpr const char* kRuntimeModules[] = {"twpix32.dll", "qd1.dll", "pixdfltn.dll"};
// SetupMemory offers these: 4 KB at least, 64 KB preferred and 16 times that, 1 MB, at most.
constexpr uint32_t kPreferredStrip = 64 * 1024;
constexpr uint32_t kMinStrip = 4 * 1024;
// A JPEG page decoded for a native transfer: at most this many bytes of rows
// (an A3 page at 600 dpi in colour needs about 210 MB).
constexpr size_t kMaxDecodedBytes = 256u << 20;

// TAG_SCANTYPE values.
constexpr int32_t kScanFlatbed = 2, kScanFeeder = 3, kScanDuplex = 4;

struct Mapped {
    uint16_t cap;
    uint16_t type;  // item type answered
    uint16_t tag;   // the driver must have it
};
// The source's own capabilities, then those it maps to the driver's tags.
constexpr uint16_t kOwnCaps[] = {CAP_XFERCOUNT, CAP_SUPPORTEDCAPS, ICAP_XFERMECH, ICAP_IMAGEFILEFORMAT, ICAP_UNITS};
// Two pairs of capabilities share a tag: both page size ones use TAG_DETECTPAGESIZE, feeder and
// duplex use TAG_SCANTYPE. Setting one of a pair can therefore change what the other answers.
constexpr Mapped kMappedCaps[] = {
    {ICAP_PIXELTYPE, TWTY_UINT16, TAG_SAMPLESPERPIXEL},
    {ICAP_BITDEPTH, TWTY_UINT16, TAG_BITSPERSAMPLE},
    {ICAP_XRESOLUTION, TWTY_FIX32, TAG_XRESOLUTION},
    {ICAP_YRESOLUTION, TWTY_FIX32, TAG_YRESOLUTION},
    {ICAP_COMPRESSION, TWTY_UINT16, TAG_COMPRESSION},
    {ICAP_AUTOSIZE, TWTY_UINT16, TAG_DETECTPAGESIZE},
    {CCAP_ORV_DETECTPAGESIZE, TWTY_UINT16, TAG_DETECTPAGESIZE},
    {CAP_FEEDERENABLED, TWTY_BOOL, TAG_SCANTYPE},
    {CAP_DUPLEXENABLED, TWTY_BOOL, TAG_SCANTYPE},
};

// The driver takes addresses as 32-bit message parameters. The cast keeps the whole address only
// in a 32-bit process.
int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// The way back from the 32-bit address in a TWAIN structure to a pointer, under the same limit as
// Ptr.
template <typename T>
T* At(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

const Mapped* FindMapped(uint16_t cap) {
    for (const Mapped& m : kMappedCaps)
        if (m.cap == cap) return &m;
    return nullptr;
}

bool Owned(uint16_t cap) {
    for (uint16_t c : kOwnCaps)
        if (c == cap) return true;
    return false;
}

// The shift is done in 64 bits, because 32768 pixels times 65536 already pass 32 bits. 1700 pixels
// at 200 dpi give 557056, which is 8.5 inches. Without a resolution the answer is 0 instead of a
// division by zero.
int32_t Inches(int32_t pixels, int32_t dpi) {  // as 16.16
    return dpi > 0 ? static_cast<int32_t>((static_cast<int64_t>(pixels) << 16) / dpi) : 0;
}
// Adding 32768, half of 65536, rounds to the nearest pixel and undoes the cut in Inches: 100
// pixels at 300 dpi become 21845, and 21845 x 300 / 65536 is 99.998, which would otherwise end up
// as 99.
int32_t Pixels(int32_t scaledInches, int32_t dpi) {
    return static_cast<int32_t>((static_cast<int64_t>(scaledInches) * dpi + 32768) >> 16);
}

// strncpy fills the rest of the field with zeros but sets no terminator when the text is too long,
// so the last byte is set by hand. The size must be at least 1.
void CopyText(char* to, size_t size, const char* from) {
    std::strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}
}  // namespace

// The state is noted before the call, so that the log shows the change the call made.
TW_UINT16 BridgeSource::Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    const int before = m_state;
    TW_UINT16 rc;
    // No exception leaves the source: the caller is another module, often not C++.
    try {
        rc = Dispatch(origin, group, dat, msg, data);
    } catch (const std::bad_alloc&) {
        rc = Fail(TWCC_LOWMEMORY);
    } catch (const std::exception&) {
        rc = Fail(TWCC_BUMMER);
    }
    // A call that doesn't fail clears the condition, so that a later DAT_STATUS can't report an
    // old error. DAT_STATUS is left out because Dispatch clears the condition itself after handing
    // it out.
    if (!(dat == DAT_STATUS && rc == TWRC_SUCCESS) && rc != TWRC_FAILURE) m_condition = TWCC_SUCCESS;
    // Applications pass their window messages through DAT_EVENT, which would flood the log.
    if (!(group == DG_CONTROL && dat == DAT_EVENT))
        CallLogLine("DG %u DAT 0x%04x MSG 0x%04x state %d -> %d rc %u cc %u", static_cast<unsigned>(group), dat, msg,
                    before, m_state, rc, rc == TWRC_FAILURE ? m_condition : 0);
    return rc;
}

// The state is checked here for most triplets; UserInterface, PendingTransfers, ImageLayout and
// the setting messages of Capability check it themselves. A new triplet needs its check in one of
// the two places.
TW_UINT16 BridgeSource::Dispatch(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    const int s = m_state;
    auto in = [s](int low, int high) { return s >= low && s <= high; };
    if (group == DG_CONTROL) {
        switch (dat) {
        case DAT_STATUS:
            if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
            // A condition can be read once: the second DAT_STATUS in a row answers TWCC_SUCCESS.
            static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
            m_condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        case DAT_ENTRYPOINT:
            if (msg != MSG_SET || !data) return Fail(TWCC_BADPROTOCOL);
            if (!in(3, 4)) return Fail(TWCC_SEQERROR);
            // The manager's entry point, through which ToDsm reports. It has to be here before
            // MSG_ENABLEDS, or the application doesn't hear of the waiting page.
            m_dsm = *static_cast<TW_ENTRYPOINT*>(data);
            return TWRC_SUCCESS;
        case DAT_IDENTITY:
            if (!data) return Fail(TWCC_BADVALUE);
            if (msg == MSG_OPENDS) {
                if (!in(3, 3)) return Fail(TWCC_SEQERROR);
                // Kept as the receiver of what ToDsm sends; MSG_ENABLEDS renews it.
                if (origin) m_app = *origin;
                return Open(static_cast<TW_IDENTITY*>(data));
            }
            if (msg == MSG_CLOSEDS) {
                if (!in(4, 4)) return Fail(TWCC_SEQERROR);
                // Close leaves m_state alone, as Open also uses it to clean up while the state is
                // still 3. The step back to 3 is made here.
                Close();
                m_state = 3;
                return TWRC_SUCCESS;
            }
            return Identity(msg, static_cast<TW_IDENTITY*>(data));
        case DAT_USERINTERFACE:
            if (!data) return Fail(TWCC_BADVALUE);
            return UserInterface(origin, msg, static_cast<TW_USERINTERFACE*>(data));
        case DAT_CAPABILITY:
            if (!data) return Fail(TWCC_BADVALUE);
            if (!in(4, 7)) return Fail(TWCC_SEQERROR);
            return Capability(msg, static_cast<TW_CAPABILITY*>(data));
        case DAT_PENDINGXFERS:
            if (!data) return Fail(TWCC_BADVALUE);
            return PendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data));
        case DAT_SETUPMEMXFER:
            if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
            if (!in(4, 6)) return Fail(TWCC_SEQERROR);
            return SetupMemory(static_cast<TW_SETUPMEMXFER*>(data));
        case DAT_SETUPFILEXFER: {
            if (!data) return Fail(TWCC_BADVALUE);
            if (!in(4, 6)) return Fail(TWCC_SEQERROR);
            auto* setup = static_cast<TW_SETUPFILEXFER*>(data);
            if (msg == MSG_SET) {
                const size_t n = strnlen(setup->FileName, sizeof setup->FileName);
                // A length equal to the field's size means that no terminator was found, so such a
                // name is refused like an empty one.
                if (n == 0 || n == sizeof setup->FileName) return Fail(TWCC_BADVALUE);
                if (setup->Format != TWFF_TIFF && setup->Format != TWFF_BMP && setup->Format != TWFF_JFIF)
                    return Fail(TWCC_BADVALUE);
                // Name and format are only stored; the file is created in FileTransfer. As this is
                // allowed up to state 6, the application can change them for each page.
                m_fileName.assign(setup->FileName, n);
                m_fileFormat = setup->Format;
                return TWRC_SUCCESS;
            }
            if (msg == MSG_GET || msg == MSG_GETDEFAULT) {
                CopyText(setup->FileName, sizeof setup->FileName, msg == MSG_GET ? m_fileName.c_str() : "TWAIN.TMP");
                setup->Format = msg == MSG_GET ? m_fileFormat : static_cast<TW_UINT16>(TWFF_TIFF);
                setup->VRefNum = 0;
                return TWRC_SUCCESS;
            }
            return Fail(TWCC_BADPROTOCOL);
        }
        case DAT_XFERGROUP:
            if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
            if (!in(4, 6)) return Fail(TWCC_SEQERROR);
            *static_cast<TW_UINT32*>(data) = DG_IMAGE;
            return TWRC_SUCCESS;
        case DAT_EVENT:
            if (msg != MSG_PROCESSEVENT) return Fail(TWCC_BADPROTOCOL);
            if (!in(5, 7)) return Fail(TWCC_SEQERROR);
            // The source takes no window messages for itself. TWRC_NOTDSEVENT tells the
            // application to handle the message, and news such as a ready page goes through ToDsm
            // instead.
            if (data) static_cast<TW_EVENT*>(data)->TWMessage = MSG_NULL;
            return TWRC_NOTDSEVENT;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }
    if (group == DG_IMAGE) {
        if (!data && dat != DAT_IMAGEFILEXFER) return Fail(TWCC_BADVALUE);  // a file transfer has no data
        switch (dat) {
        case DAT_IMAGELAYOUT:
            return ImageLayout(msg, static_cast<TW_IMAGELAYOUT*>(data));
        case DAT_IMAGEINFO:
            if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
            if (!in(6, 7)) return Fail(TWCC_SEQERROR);
            return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGENATIVEXFER:
            if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
            // The transfer must be the one chosen with ICAP_XFERMECH, because ImageInfo has
            // announced the compression for that mechanism.
            if (!in(6, 6) || m_xferMech != TWSX_NATIVE) return Fail(TWCC_SEQERROR);
            return NativeTransfer(static_cast<TW_UINT32*>(data));
        case DAT_IMAGEFILEXFER:
            if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
            if (!in(6, 6) || m_xferMech != TWSX_FILE) return Fail(TWCC_SEQERROR);
            return FileTransfer();
        case DAT_IMAGEMEMXFER:
            if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
            // State 7 is allowed here, unlike for the other two transfers, since a page goes out
            // in several strips and the first one already moves the state to 7.
            if (!in(6, 7) || m_xferMech != TWSX_MEMORY) return Fail(TWCC_SEQERROR);
            return MemoryTransfer(static_cast<TW_IMAGEMEMXFER*>(data));
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }
    return Fail(TWCC_BADPROTOCOL);
}

// Fills in the source's identity for the manager, and in Open also for m_self.
TW_UINT16 BridgeSource::Identity(TW_UINT16 msg, TW_IDENTITY* identity) {
    if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
    // The id is given by the manager and must survive the clearing, because the manager knows the
    // source by it when ToDsm calls.
    const TW_UINT32 id = identity->Id;
    std::memset(identity, 0, sizeof *identity);
    identity->Id = id;
    identity->Version.MajorNum = 1;
    identity->Version.MinorNum = 0;
    identity->Version.Language = TWLG_ENGLISH;
    identity->Version.Country = TWCY_USA;
    CopyText(identity->Version.Info, sizeof identity->Version.Info, "ISIS bridge 1.0");
    identity->ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity->ProtocolMinor = TWON_PROTOCOLMINOR;
    identity->SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    CopyText(identity->Manufacturer, sizeof identity->Manufacturer, "Norvi Electronics");
    CopyText(identity->ProductFamily, sizeof identity->ProductFamily, "ISIS");
    CopyText(identity->ProductName, sizeof identity->ProductName, m_driver.c_str());
    return TWRC_SUCCESS;
}

// Turns an ISIS code into the TWAIN condition an application can act on, such as a missing page
// into TWCC_NOMEDIA. Codes without a counterpart become TWCC_OPERATIONERROR.
TW_UINT16 BridgeSource::IsisFailure(int code) {
    switch (code) {
    case kNoDevice: case kFeederNotConnected: return Fail(TWCC_CHECKDEVICEONLINE);
    case kDeviceInUse: case kDeviceLockFailed: return Fail(TWCC_MAXCONNECTIONS);
    case kEmptyEntry: case kLibraryLoadFailed: return Fail(TWCC_NODS);
    case kNoPage: return Fail(TWCC_NOMEDIA);
    case kOutOfMemory: return Fail(TWCC_LOWMEMORY);
    default: return Fail(TWCC_OPERATIONERROR);
    }
}

// Loads the runtime, opens the driver and sets the session's values to their start. The state
// becomes 4 only after the driver has opened, so a failed open can be tried again from state 3.
TW_UINT16 BridgeSource::Open(TW_IDENTITY* identity) {
    for (const char* name : kRuntimeModules) {
        HMODULE module = LoadLibraryA(name);
        CallLogLine("LoadLibrary %s %s", name, module ? "loaded" : "failed");
        // A module that doesn't load is logged and left out; whether the driver can work without
        // it shows in the session's own open.
        if (module) m_runtime.push_back(module);
    }
    const int rc = m_session.Open(m_driver);
    CallLogLine("ISIS open %s -> %d", m_driver.c_str(), rc);
    if (rc != kOk) {
        // Gives back the modules loaded above, which would otherwise stay loaded once more with
        // each failed try.
        Close();
        return IsisFailure(rc);
    }
    m_sessionOpen = true;
    Identity(MSG_GET, identity);
    // Copied after Identity has filled it, so that m_self holds the manager's id along with the
    // source's names.
    m_self = *identity;
    m_state = 4;
    m_xferCount = -1;
    m_xferMech = TWSX_NATIVE;
    m_fileFormat = TWFF_TIFF;
    m_fileName = "TWAIN.TMP";
    m_frameSet = false;
    // The table of capabilities named by the driver is built anew for this session, when
    // TagForCapability first needs it.
    m_twainInfoRead = false;
    m_twainInfoTags.clear();
    return TWRC_SUCCESS;
}

// Undoes Open in reverse: page, session, then the runtime modules. Clearing the list keeps a
// second call from freeing a module twice. The caller sets the state.
void BridgeSource::Close() {
    DropPage();
    m_session.Close();
    m_sessionOpen = false;
    for (HMODULE module : m_runtime) FreeLibrary(module);
    m_runtime.clear();
}

int BridgeSource::SendIsis(uint16_t message, int32_t p1, int32_t p2) {
    const int rc = m_session.Send(message, p1, p2);
    CallLogLine("ISIS 0x%03x %d %d -> %d", message, static_cast<int>(p1), static_cast<int>(p2), rc);
    return rc;
}

// A driver that fails to answer counts as having no page, so an error ends the batch just as an
// empty feeder does.
bool BridgeSource::PageWaiting() {
    bool loaded = false;
    const int rc = m_session.PageLoaded(&loaded);
    CallLogLine("ISIS 0x%03x -> %d %s", PIX_DRV_STACK, rc, loaded ? "page" : "no page");
    return rc == kOk && loaded;
}

// Tells the application through the manager, with the source as sender. Without an entry point the
// message is dropped. The application may call back into the source before this returns, so the
// state must be set beforehand.
void BridgeSource::ToDsm(TW_UINT16 msg) {
    CallLogLine("to the manager: MSG 0x%04x", msg);
    auto entry = reinterpret_cast<DSMENTRYPROC>(static_cast<uintptr_t>(m_dsm.DSM_Entry));
    if (entry) entry(&m_self, &m_app, DG_CONTROL, DAT_NULL, msg, nullptr);
}

// Turns the frame kept in inches into the driver's pixels. This waits until MSG_ENABLEDS because
// the resolution may still change after the frame was set. Width and length are differences of
// rounded edges: 0.5 to 8.5 inches at 200 dpi gives the edges 100 and 1700, so 1600 pixels.
void BridgeSource::ApplyFrame() {
    if (!m_frameSet) return;
    int32_t xdpi = 0, ydpi = 0;
    m_session.GetLong(TAG_XRESOLUTION, &xdpi);
    m_session.GetLong(TAG_YRESOLUTION, &ydpi);
    const int32_t left = Pixels(Fix32ToScaled(m_frame.Left), xdpi), top = Pixels(Fix32ToScaled(m_frame.Top), ydpi);
    const int32_t right = Pixels(Fix32ToScaled(m_frame.Right), xdpi), bottom = Pixels(Fix32ToScaled(m_frame.Bottom), ydpi);
    m_session.SetLong(TAG_XPOSITION, left);
    m_session.SetLong(TAG_YPOSITION, top);
    m_session.SetLong(TAG_IMAGEWIDTH, right - left);
    m_session.SetLong(TAG_IMAGELENGTH, bottom - top);
    CallLogLine("frame in pixels %d,%d %dx%d", static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(right - left), static_cast<int>(bottom - top));
}

// Enabling always ends in one of two messages: MSG_XFERREADY in state 6 when a page is waiting, or
// MSG_CLOSEDSREQ in state 5 when the dialog was not confirmed or there is none. Both return
// success, so an empty feeder is no error of this call.
TW_UINT16 BridgeSource::UserInterface(TW_IDENTITY* origin, TW_UINT16 msg, TW_USERINTERFACE* ui) {
    if (msg == MSG_ENABLEDS || msg == MSG_ENABLEDSUIONLY) {
        if (m_state != 4) return Fail(TWCC_SEQERROR);
        if (msg == MSG_ENABLEDSUIONLY) return Fail(TWCC_BADPROTOCOL);
        if (origin) m_app = *origin;
        ApplyFrame();
        // This comes after ApplyFrame, so that the kept position and size are the frame's, and
        // before the first page is asked for, as the driver may refuse reads while it scans.
        KeepScanValues();
        m_state = 5;
        m_transferred = 0;
        bool cancelled = false;
        if (ui->ShowUI) {
            const int rc = SendIsis(PIX_DRV_SET_DIALOG, static_cast<int32_t>(ui->hParent), 0);
            cancelled = rc != kOk;
        }
        if (!cancelled && m_xferCount != 0 && PageWaiting()) {
            // State and count are set before the message goes out, so that an application that
            // starts its transfer from within the message finds state 6.
            m_state = 6;
            m_pending = -1;
            ToDsm(MSG_XFERREADY);
        } else {
            ToDsm(MSG_CLOSEDSREQ);
        }
        return TWRC_SUCCESS;
    }
    if (msg == MSG_DISABLEDS) {
        if (m_state != 5) return Fail(TWCC_SEQERROR);
        // Pages the driver scanned ahead are thrown away; they would otherwise turn up as the
        // first pages of the next batch.
        SendIsis(PIX_DRV_SCANAHEADCLEAR, 0, 0);
        // From state 4 on the tags can be set again, so the kept values would be out of date.
        m_scanValues.clear();
        m_state = 4;
        return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADPROTOCOL);
}

// Closes one page and finds out whether another follows. A count of -1 means that more pages may
// come but nobody knows how many; in the unsigned Count field it reads 65535.
TW_UINT16 BridgeSource::PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending) {
    if (msg == MSG_GET) {
        if (m_state < 4) return Fail(TWCC_SEQERROR);
        pending->Count = static_cast<TW_UINT16>(m_state >= 6 ? m_pending : 0);
        pending->EOJ = 0;
        return TWRC_SUCCESS;
    }
    if (msg == MSG_ENDXFER) {
        if (m_state != 6 && m_state != 7) return Fail(TWCC_SEQERROR);
        // In state 6 the application skips the page: it still counts, and a
        // page the driver has not handed over yet is taken off it, so that
        // the next transfer is the next page.
        if (m_state == 6 && !m_pageRead) ReadPage();
        // The old page must be gone before the next read, because ReadPage hands out the held page
        // as long as m_pageRead is set.
        DropPage();
        ++m_transferred;
        // With a transfer count of 1, m_transferred is 1 after the first page, 1 < 1 fails and the
        // driver isn't asked again. With -1 only the driver decides.
        const bool more = (m_xferCount < 0 || m_transferred < m_xferCount) && PageWaiting();
        m_pending = more ? -1 : 0;
        m_state = more ? 6 : 5;
        pending->Count = static_cast<TW_UINT16>(m_pending);
        pending->EOJ = 0;
        return TWRC_SUCCESS;
    }
    // Gives up the remaining pages and goes to state 5. What the driver has scanned ahead is
    // cleared later, by MSG_DISABLEDS.
    if (msg == MSG_RESET) {
        if (m_state != 6) return Fail(TWCC_SEQERROR);
        DropPage();
        m_pending = 0;
        m_state = 5;
        pending->Count = 0;
        return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADPROTOCOL);
}

// Takes the next page off the driver and brings it into the form the transfers expect. The first
// call does the work; later ones for the same page answer from m_pageRead, so asking for the image
// information and then transferring doesn't use up two pages. When the driver's read fails,
// m_pageRead stays false and the next call reads again.
TW_UINT16 BridgeSource::ReadPage() {
    if (m_pageRead) return m_pageRefused ? Fail(TWCC_OPERATIONERROR) : TWRC_SUCCESS;
    m_page.clear();
    m_sent = 0;
    bool noMemory = false;
    // The sink runs below the runtime's frames: it must not throw through them.
    const int rc = m_session.ReadPage(
        [this, &noMemory](const uint8_t* data, size_t size) {
            try {
                m_page.insert(m_page.end(), data, data + size);
            } catch (const std::bad_alloc&) {
                noMemory = true;
                return false;
            }
            return true;
        },
        nullptr);
    CallLogLine("ISIS page read -> %d, %u bytes%s", rc, static_cast<unsigned>(m_page.size()),
                noMemory ? ", out of memory" : "");
    if (rc != kOk) {
        // The bytes that came before the failure are no whole page and are dropped.
        m_page.clear();
        m_page.shrink_to_fit();
        return noMemory ? Fail(TWCC_LOWMEMORY) : IsisFailure(rc);
    }
    m_format = m_session.Format();
    m_jpeg = m_session.IsJpeg();
    RowImage header;
    // When the header can't be read, the driver's own values stay in m_format.
    if (m_jpeg && ReadJpegHeader(m_page.data(), m_page.size(), &header)) {
        // The stream's own size and kind: what a native transfer's DIB and
        // the information about it show, also when the driver cut the page.
        m_format.width = header.width;
        m_format.length = header.length;
        m_format.samplesPerPixel = header.bitsPerPixel == 8 ? 1 : 3;
        m_format.bitsPerSample = 8;
    }
    if (!m_jpeg) {
        // The driver's tags describe the rows: a layout no transfer can hand
        // out, or rows past what a page may hold, is refused before any
        // size is computed from it in 32 bits.
        if (!PageLayoutFits(m_format.width, m_format.length, m_format.bitsPerSample, m_format.samplesPerPixel,
                            kMaxDecodedBytes)) {
            CallLogLine("page layout %u x %u, %u x %u bits refused", m_format.width, m_format.length,
                        m_format.samplesPerPixel, m_format.bitsPerSample);
            // Taken off the driver all the same: the next transfer is the next page's.
            m_page.clear();
            m_page.shrink_to_fit();
            // Both flags are set: the page counts as read, so it isn't fetched again, and as
            // refused, so later calls for it fail the same way until DropPage.
            m_pageRead = m_pageRefused = true;
            return Fail(TWCC_OPERATIONERROR);
        }
        const size_t rowBytes = m_format.RowBytes();
        // Keeps the division below from dividing by zero.
        if (rowBytes == 0) return Fail(TWCC_OPERATIONERROR);
        // A driver that gives no length leaves it to the data: 10000 bytes in rows of 1250 make 8
        // rows.
        if (m_format.length == 0) m_format.length = static_cast<uint32_t>(m_page.size() / rowBytes);
        // Brings the page to exactly rows x length, so that the transfers can rely on it: a short
        // page is filled up and surplus bytes are cut off. The filling comes before the inversion
        // below, so missing rows of a page with white as 0 turn out white.
        m_page.resize(rowBytes * m_format.length, 0);
        // The transfers hand out 0 as black, TWAIN's default pixel flavour.
        if (m_format.samplesPerPixel == 1 && m_format.photometric == kPhotometricWhiteIsZero)
            for (uint8_t& b : m_page) b = static_cast<uint8_t>(~b);
        // Must agree with the bytes after the inversion, because WriteTiff gets this format along
        // with the rows.
        m_format.photometric = m_format.samplesPerPixel == 3 ? kPhotometricRgb : kPhotometricBlackIsZero;
    }
    m_pageRead = true;
    return TWRC_SUCCESS;
}

// Forgets the page and asks for its memory back, which can be many megabytes. Resetting m_sent
// makes the next memory transfer begin at the first row.
void BridgeSource::DropPage() {
    m_pageRead = m_pageRefused = false;
    m_page.clear();
    m_page.shrink_to_fit();
    m_sent = 0;
}

// Describes the page itself and not the settings, so the page is read here if it hasn't been. The
// state stays as it is, and the transfer that follows uses the same bytes.
TW_UINT16 BridgeSource::ImageInfo(TW_IMAGEINFO* info) {
    const TW_UINT16 rc = ReadPage();
    if (rc != TWRC_SUCCESS) return rc;
    std::memset(info, 0, sizeof *info);
    // Resolutions are whole numbers and become 16.16 by the shift: 300 dpi is 19660800.
    info->XResolution = ScaledToFix32(static_cast<int32_t>(m_format.xdpi) << 16);
    info->YResolution = ScaledToFix32(static_cast<int32_t>(m_format.ydpi) << 16);
    info->ImageWidth = static_cast<TW_INT32>(m_format.width);
    info->ImageLength = static_cast<TW_INT32>(m_format.length);
    info->SamplesPerPixel = static_cast<TW_INT16>(m_format.samplesPerPixel);
    // The field has room for 8 samples, hence the second bound.
    for (int i = 0; i < m_format.samplesPerPixel && i < 8; ++i) info->BitsPerSample[i] = static_cast<TW_INT16>(m_format.bitsPerSample);
    info->BitsPerPixel = static_cast<TW_INT16>(m_format.bitsPerSample * m_format.samplesPerPixel);
    info->Planar = FALSE;
    info->PixelType = m_format.samplesPerPixel == 3 ? TWPT_RGB : m_format.bitsPerSample == 1 ? TWPT_BW : TWPT_GRAY;
    // A native transfer hands the page over decoded.
    info->Compression = m_jpeg && m_xferMech != TWSX_NATIVE ? TWCP_JPEG : TWCP_NONE;
    return TWRC_SUCCESS;
}

// The same page as BuildDib wants it, with bits counted per pixel: 3 samples of 8 bits are 24.
RowImage BridgeSource::PageImage() const {
    return RowImage{m_format.width, m_format.length,
                    static_cast<uint16_t>(m_format.bitsPerSample * m_format.samplesPerPixel), m_format.xdpi,
                    m_format.ydpi};
}

// Hands over the whole page as a DIB in a global memory block, which belongs to the application
// once the call succeeds. On failure the state stays 6 and the page is kept.
TW_UINT16 BridgeSource::NativeTransfer(TW_UINT32* handle) {
    TW_UINT16 rc = ReadPage();
    if (rc != TWRC_SUCCESS) return rc;
    std::vector<uint8_t> dib;
    try {
        if (m_jpeg) {
            rc = DecodedDib(&dib);
            if (rc != TWRC_SUCCESS) return rc;  // the page stays for another try or MSG_ENDXFER
        } else {
            dib = BuildDib(PageImage(), m_page.data(), m_page.size());
        }
    } catch (const std::bad_alloc&) {
        return Fail(TWCC_LOWMEMORY);
    }
    if (dib.empty()) return Fail(TWCC_OPERATIONERROR);
    // GHND gives a movable block, so it has to be locked for the copy and unlocked before the
    // handle goes out.
    HGLOBAL block = GlobalAlloc(GHND, dib.size());
    void* at = block ? GlobalLock(block) : nullptr;
    if (!at) {
        if (block) GlobalFree(block);
        return Fail(TWCC_LOWMEMORY);
    }
    std::memcpy(at, dib.data(), dib.size());
    GlobalUnlock(block);
    *handle = static_cast<TW_UINT32>(reinterpret_cast<uintptr_t>(block));
    m_state = 7;
    return TWRC_XFERDONE;
}

// Decodes the held JPEG page into rows and builds the DIB from them. Data the decoder finds bad
// gives TWCC_OPERATIONERROR; its other failures are reported as a lack of memory.
TW_UINT16 BridgeSource::DecodedDib(std::vector<uint8_t>* dib) {
    RowImage image;
    std::vector<uint8_t> rows;
    std::string error;
    const JpegResult result = DecodeJpeg(m_page.data(), m_page.size(), kMaxDecodedBytes, &image, &rows, &error);
    CallLogLine("JPEG page of %u bytes decoded -> %s", static_cast<unsigned>(m_page.size()),
                result == JpegResult::kOk ? "rows" : error.c_str());
    if (result != JpegResult::kOk) return Fail(result == JpegResult::kBadData ? TWCC_OPERATIONERROR : TWCC_LOWMEMORY);
    // The driver's resolution, which the information about the page shows; the stream's where it has none.
    if (m_format.xdpi) image.xdpi = m_format.xdpi;
    if (m_format.ydpi) image.ydpi = m_format.ydpi;
    *dib = BuildDib(image, rows.data(), rows.size());
    return TWRC_SUCCESS;
}

// Writes the page to the file named by DAT_SETUPFILEXFER. A failure leaves state 6, so the
// application can name another file or format and try again with the same page.
TW_UINT16 BridgeSource::FileTransfer() {
    TW_UINT16 rc = ReadPage();
    if (rc != TWRC_SUCCESS) return rc;
    // Both mismatches are caught by the one comparison: a JPEG page for TIFF or BMP, and a page of
    // rows for JFIF.
    if (m_jpeg != (m_fileFormat == TWFF_JFIF)) return Fail(TWCC_BADVALUE);  // JFIF holds JPEG data, and only it
    std::string error;
    bool written = false;
    if (m_fileFormat == TWFF_TIFF) {
        written = isisscan::WriteTiff(m_fileName, m_format, m_page, &error);
    } else {
        std::vector<uint8_t> bytes;
        if (m_fileFormat == TWFF_BMP) {
            bytes = BmpFile(BuildDib(PageImage(), m_page.data(), m_page.size()));
        } else {
            // The driver's JPEG stream is written as it came, without decoding it.
            bytes = m_page;
        }
        // With no bytes to write the file isn't opened, so an existing one isn't emptied.
        FILE* file = bytes.empty() ? nullptr : std::fopen(m_fileName.c_str(), "wb");
        written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Buffered bytes may reach the disk only on closing, so a full disk can first show here.
        if (file && std::fclose(file) != 0) written = false;
    }
    CallLogLine("file %s format %u -> %s %s", m_fileName.c_str(), m_fileFormat, written ? "written" : "failed",
                error.c_str());
    if (!written) return Fail(TWCC_FILEWRITEERROR);
    m_state = 7;
    return TWRC_XFERDONE;
}

TW_UINT16 BridgeSource::SetupMemory(TW_SETUPMEMXFER* setup) {
    setup->MinBufSize = kMinStrip;
    setup->MaxBufSize = kPreferredStrip * 16;
    setup->Preferred = kPreferredStrip;
    return TWRC_SUCCESS;
}

// Copies the next part of the page into the application's buffer and notes in m_sent how far it
// got. Rows are never split between strips: a buffer of 65536 bytes and rows of 2550 give 25 rows,
// 63750 bytes. The last strip may be shorter and is answered with TWRC_XFERDONE, the ones before
// it with TWRC_SUCCESS.
TW_UINT16 BridgeSource::MemoryTransfer(TW_IMAGEMEMXFER* strip) {
    TW_UINT16 rc = ReadPage();
    if (rc != TWRC_SUCCESS) return rc;
    const uint32_t flags = strip->Memory.Flags;
    uint8_t* to = nullptr;
    size_t room = strip->Memory.Length;
    HGLOBAL block = nullptr;
    if (flags & TWMF_HANDLE) {
        block = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(strip->Memory.TheMem));
        to = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        // The real size of the block limits the copy when the application states a larger length.
        if (to && GlobalSize(block) < room) room = GlobalSize(block);
    } else if (flags & TWMF_POINTER) {
        to = At<uint8_t>(strip->Memory.TheMem);
    }
    if (!to) return Fail(TWCC_BADVALUE);
    // A JPEG stream has no rows and may be cut anywhere; a row size of 1 lets the same arithmetic
    // fill the whole buffer.
    const size_t rowBytes = m_jpeg ? 1 : m_format.RowBytes();
    size_t take = room / rowBytes * rowBytes;
    if (take > m_page.size() - m_sent) take = m_page.size() - m_sent;
    if (take == 0 && m_sent < m_page.size()) {
        if (block) GlobalUnlock(block);
        return Fail(TWCC_BADVALUE);  // not one row fits
    }
    std::memcpy(to, m_page.data() + m_sent, take);
    if (block) GlobalUnlock(block);
    strip->Compression = m_jpeg ? TWCP_JPEG : TWCP_NONE;
    strip->BytesPerRow = m_jpeg ? 0 : static_cast<TW_UINT32>(rowBytes);
    strip->Columns = m_format.width;
    strip->Rows = m_jpeg ? 0 : static_cast<TW_UINT32>(take / rowBytes);
    strip->XOffset = 0;
    // Taken from m_sent before it moves on, so it is the strip's first row: 0 for the first strip
    // and 25 for the second in the example above.
    strip->YOffset = m_jpeg ? 0 : static_cast<TW_UINT32>(m_sent / rowBytes);
    strip->BytesWritten = static_cast<TW_UINT32>(take);
    m_sent += take;
    m_state = 7;
    return m_sent >= m_page.size() ? TWRC_XFERDONE : TWRC_SUCCESS;
}

// The frame is kept in inches and doesn't reach the driver before ApplyFrame. MSG_SET and
// MSG_RESET need state 4, reading works up to state 6.
TW_UINT16 BridgeSource::ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout) {
    if (msg == MSG_SET) {
        if (m_state != 4) return Fail(TWCC_SEQERROR);
        // An empty or reversed frame and one starting left of or above the origin are refused. The
        // right and bottom edges aren't compared with what the scanner can reach.
        if (Fix32ToScaled(layout->Frame.Right) <= Fix32ToScaled(layout->Frame.Left) ||
            Fix32ToScaled(layout->Frame.Bottom) <= Fix32ToScaled(layout->Frame.Top) ||
            Fix32ToScaled(layout->Frame.Left) < 0 || Fix32ToScaled(layout->Frame.Top) < 0)
            return Fail(TWCC_BADVALUE);
        m_frame = layout->Frame;
        m_frameSet = true;
        return TWRC_SUCCESS;
    }
    if (msg == MSG_RESET) {
        if (m_state != 4) return Fail(TWCC_SEQERROR);
        // With the frame gone, the code below answers MSG_RESET from the driver's tags.
        m_frameSet = false;
    } else if (msg != MSG_GET && msg != MSG_GETDEFAULT) {
        return Fail(TWCC_BADPROTOCOL);
    } else if (m_state < 4 || m_state > 6) {
        return Fail(TWCC_SEQERROR);
    }
    std::memset(layout, 0, sizeof *layout);
    if (m_frameSet && msg == MSG_GET) {
        layout->Frame = m_frame;
    } else {
        int32_t xdpi = 0, ydpi = 0;
        m_session.GetLong(TAG_XRESOLUTION, &xdpi);
        m_session.GetLong(TAG_YRESOLUTION, &ydpi);
        const int32_t left = Inches(FrameTag(TAG_XPOSITION, 0), xdpi), top = Inches(FrameTag(TAG_YPOSITION, 0), ydpi);
        layout->Frame.Left = ScaledToFix32(left);
        layout->Frame.Top = ScaledToFix32(top);
        layout->Frame.Right = ScaledToFix32(left + Inches(FrameTag(TAG_IMAGEWIDTH, 0), xdpi));
        layout->Frame.Bottom = ScaledToFix32(top + Inches(FrameTag(TAG_IMAGELENGTH, 0), ydpi));
    }
    layout->DocumentNumber = 1;
    // m_transferred goes up at MSG_ENDXFER, so the page being transferred is one further: 1 for
    // the first.
    layout->PageNumber = static_cast<TW_UINT32>(m_transferred + 1);
    layout->FrameNumber = 1;
    return TWRC_SUCCESS;
}

// The driver's JPEG value: 6, this system's own (its flatbed pages), unless
// the driver lists 7 and not 6.
int32_t BridgeSource::JpegCompression() {
    uint32_t count = 0;
    if (m_session.Send(PIX_CHOICE_GET_COUNT, TAG_COMPRESSION, Ptr(&count)) != kOk) return kCompressionOldJpeg;
    // Each listed value is looked at before deciding, because 6 wins wherever it stands in the
    // list. An entry that can't be read is passed over.
    bool old = false, jpeg = false;
    for (uint16_t i = 0; i < (count & 0xFFFF); ++i) {
        int32_t v = 0;
        if (m_session.Send(PIX_CHOICE_GET_LONG, MakeTagArg(TAG_COMPRESSION, i), Ptr(&v)) != kOk) continue;
        old = old || v == kCompressionOldJpeg;
        jpeg = jpeg || v == kCompressionJpeg;
    }
    return jpeg && !old ? kCompressionJpeg : kCompressionOldJpeg;
}

// Reads a tag from the driver first and falls back on the value kept at MSG_ENABLEDS, then on the
// caller's. This lets Describe answer in states 5 to 7 as well.
int32_t BridgeSource::FrameTag(uint16_t tag, int32_t fallback) {
    int32_t v = fallback;
    if (m_session.GetLong(tag, &v) == kOk) return v;
    // The driver refuses reads while it scans; nothing can be set from state 5
    // on, so what it held at MSG_ENABLEDS is still current.
    const auto kept = m_scanValues.find(tag);
    return kept == m_scanValues.end() ? fallback : kept->second;
}

void BridgeSource::KeepScanValues() {
    // These are the tags that Describe reads for the mapped capabilities and ImageLayout for the
    // frame. A tag missing here gives only the fallback while the driver refuses reads.
    static const uint16_t kKept[] = {TAG_DETECTPAGESIZE, TAG_SAMPLESPERPIXEL, TAG_BITSPERSAMPLE, TAG_XRESOLUTION,
                                     TAG_YRESOLUTION,    TAG_COMPRESSION,     TAG_SCANTYPE,      TAG_XPOSITION,
                                     TAG_YPOSITION,      TAG_IMAGEWIDTH,      TAG_IMAGELENGTH};
    m_scanValues.clear();
    for (uint16_t tag : kKept) {
        int32_t v = 0;
        // Refused tags are left out, so that FrameTag gives its caller's fallback and not a 0 that
        // was never read.
        if (m_session.GetLong(tag, &v) == kOk) m_scanValues[tag] = v;
    }
}

// Finds the tag the driver itself ties to a capability outside the two fixed tables, or 0. The
// driver is asked about its tags once per session, since that takes a message for each tag.
uint16_t BridgeSource::TagForCapability(uint16_t cap) {
    if (!m_twainInfoRead) {
        m_twainInfoRead = true;
        for (uint16_t tag : m_session.TagNumbers()) {
            uint32_t info = 0;
            // The capability's number is in the lower 16 bits; 0 there means none. If two tags
            // name the same capability, emplace keeps the first.
            if (m_session.Send(PIX_TAG_GET_TWAININFO, tag, Ptr(&info)) == kOk && (info & 0xFFFF) != 0)
                m_twainInfoTags.emplace(static_cast<uint16_t>(info & 0xFFFF), tag);
        }
    }
    const auto it = m_twainInfoTags.find(cap);
    return it == m_twainInfoTags.end() ? 0 : it->second;
}

namespace {
// Tells whether the driver takes a value. No range and an empty list mean that the driver named no
// limits, so the value is allowed. A range is checked by its ends only, not by its step.
bool Allows(const BridgeSource::TagChoices& c, int32_t v) {
    if (c.range) return v >= c.low && v <= c.high;
    if (c.list.empty()) return true;  // any value
    for (int32_t a : c.list)
        if (a == v) return true;
    return false;
}

// A whole number of dots per inch as a FIX32 item (held times 65536).
int32_t FixItem(int32_t whole) {
    // A FIX32 has 16 signed bits for the whole part, so larger values are held at its ends instead
    // of wrapping round to the other sign.
    if (whole > 32767) whole = 32767;
    if (whole < -32768) whole = -32768;
    return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16);
}

int32_t PixelTypeOf(int32_t samples, int32_t bits) { return samples == 3 ? TWPT_RGB : bits == 1 ? TWPT_BW : TWPT_GRAY; }

// Both of the driver's JPEG values look the same to the application; JpegCompression chooses
// between them on the way back.
int32_t CompressionOf(int32_t tagValue) {
    return tagValue == kCompressionJpeg || tagValue == kCompressionOldJpeg ? TWCP_JPEG : TWCP_NONE;
}

// Duplex scanning uses the feeder, so it answers true for both capabilities. The feeder alone
// answers true only for CAP_FEEDERENABLED.
int32_t ScanTypeOf(uint16_t cap, int32_t scanType) {
    return cap == CAP_FEEDERENABLED ? (scanType == kScanFeeder || scanType == kScanDuplex) : scanType == kScanDuplex;
}

// The tag of a capability outside the fixed ones: the one its 0x315 answer
// names, or (none) CCAP_ORV_DETECTPAGESIZE's.
uint16_t TagOf(uint16_t otherTag) { return otherTag ? otherTag : static_cast<uint16_t>(TAG_DETECTPAGESIZE); }

constexpr uint16_t kMaxChoices = 256;  // items of a list the source offers at most
constexpr uint16_t kTextBytes = 1024;  // a text tag's buffer, also the bound the driver copies within
}  // namespace

// Asks the driver which values a tag may take: a range if it has a sensible one, else a list. An
// unknown tag, a text tag or a driver that gives no count leaves the answer empty, which Allows
// takes as any value.
BridgeSource::TagChoices BridgeSource::Choices(uint16_t tag) {
    TagChoices c;
    const uint16_t type = m_session.TagType(tag);
    if (type == 0 || type == kTagTypeAscii) return c;
    const uint16_t get = type == kTagTypeRational ? PIX_CHOICE_GET_RATIONAL : PIX_CHOICE_GET_LONG;
    auto item = [&](uint16_t index, int32_t* v) {
        // Room for numerator and denominator. A rational is cut to a whole number, 600/2 to 300;
        // with a denominator of 0 the numerator is used alone.
        int32_t pair[2] = {0, 1};
        if (m_session.Send(get, MakeTagArg(tag, index), Ptr(pair)) != kOk) return false;
        *v = type == kTagTypeRational && pair[1] ? pair[0] / pair[1] : pair[0];
        return true;
    };
    // Step, low and high are asked for under index values of their own. Only if all three answer,
    // the step is above 0 and the ends are in order is it a range; otherwise the single entries
    // are read.
    if (item(kChoiceStep, &c.step) && item(kChoiceLow, &c.low) && item(kChoiceHigh, &c.high) && c.step > 0 &&
        c.low <= c.high) {
        c.range = true;
        return c;
    }
    uint32_t count = 0;
    if (m_session.Send(PIX_CHOICE_GET_COUNT, tag, Ptr(&count)) != kOk) return c;
    count &= 0xFFFF;
    for (uint16_t i = 0; i < count && i < kMaxChoices; ++i) {
        int32_t v = 0;
        if (item(i, &v)) c.list.push_back(v);
    }
    return c;
}

// The driver's default as a whole number. The caller's fallback stands in for a tag that is
// unknown, holds text or has no default to give.
int32_t BridgeSource::TagDefault(uint16_t tag, int32_t fallback) {
    const uint16_t type = m_session.TagType(tag);
    int32_t pair[2] = {fallback, 1};
    if (type == kTagTypeRational) {
        if (m_session.Send(PIX_TAG_GET_RATIONAL_DEF, tag, Ptr(pair)) != kOk) return fallback;
        return pair[1] ? pair[0] / pair[1] : pair[0];
    }
    if (type == 0 || type == kTagTypeAscii || m_session.Send(PIX_TAG_GET_LONG_DEF, tag, Ptr(pair)) != kOk)
        return fallback;
    return pair[0];
}

// What the capability holds now, by default and may hold; one answer for
// every message, so that they never contradict each other.
void BridgeSource::Describe(uint16_t id, uint16_t otherTag, Offer* o) {
    // Current and default value get the same item type, as they go out in one container.
    auto number = [&](uint16_t type, int32_t current, int32_t fallback) {
        o->type = type;
        o->current = Item{type, current, {}, {}};
        o->fallback = Item{type, fallback, {}, {}};
    };
    switch (id) {
    case CAP_XFERCOUNT:
        // No list is given, so MSG_GET answers a single value. -1 stands for as many pages as
        // there are.
        number(TWTY_INT16, m_xferCount, -1);
        break;
    case ICAP_XFERMECH:
        number(TWTY_UINT16, m_xferMech, TWSX_NATIVE);
        o->list = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
        break;
    case ICAP_IMAGEFILEFORMAT:
        number(TWTY_UINT16, m_fileFormat, TWFF_TIFF);
        o->list = {TWFF_TIFF, TWFF_BMP, TWFF_JFIF};
        break;
    case ICAP_UNITS:
        number(TWTY_UINT16, TWUN_INCHES, TWUN_INCHES);
        // Inches only, which is why ImageLayout and ApplyFrame can do without converting units.
        o->list = {TWUN_INCHES};
        break;
    case ICAP_PIXELTYPE: {
        number(TWTY_UINT16, PixelTypeOf(FrameTag(TAG_SAMPLESPERPIXEL, 1), FrameTag(TAG_BITSPERSAMPLE, 1)),
               PixelTypeOf(TagDefault(TAG_SAMPLESPERPIXEL, 1), TagDefault(TAG_BITSPERSAMPLE, 1)));
        // A pixel type is offered only if the driver allows both halves of it. With bits 1 and 8
        // and samples 1 and 3 all three types are offered; with samples 1 alone colour drops out.
        const TagChoices bits = Choices(TAG_BITSPERSAMPLE), samples = Choices(TAG_SAMPLESPERPIXEL);
        if (Allows(bits, 1) && Allows(samples, 1)) o->list.push_back(TWPT_BW);
        if (Allows(bits, 8) && Allows(samples, 1)) o->list.push_back(TWPT_GRAY);
        if (Allows(bits, 8) && Allows(samples, 3)) o->list.push_back(TWPT_RGB);
        break;
    }
    case ICAP_BITDEPTH: {
        // TWAIN counts bits per pixel and the driver bits per sample: 8 bits with 3 samples are
        // answered as 24. The number of samples is the current one, so the answer follows
        // ICAP_PIXELTYPE.
        const int32_t samples = FrameTag(TAG_SAMPLESPERPIXEL, 1);
        number(TWTY_UINT16, FrameTag(TAG_BITSPERSAMPLE, 1) * samples, TagDefault(TAG_BITSPERSAMPLE, 1) * samples);
        const TagChoices bits = Choices(TAG_BITSPERSAMPLE);
        if (!bits.range)
            for (int32_t b : bits.list) o->list.push_back(b * samples);
        break;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        const uint16_t tag = id == ICAP_XRESOLUTION ? TAG_XRESOLUTION : TAG_YRESOLUTION;
        number(TWTY_FIX32, FixItem(FrameTag(tag, 0)), FixItem(TagDefault(tag, 0)));
        o->Allow(Choices(tag), FixItem);
        break;
    }
    case ICAP_COMPRESSION: {
        number(TWTY_UINT16, CompressionOf(FrameTag(TAG_COMPRESSION, kCompressionNone)),
               CompressionOf(TagDefault(TAG_COMPRESSION, kCompressionNone)));
        const TagChoices c = Choices(TAG_COMPRESSION);
        // Uncompressed pages are offered whatever the driver lists; JPEG is added if it allows
        // either of its two values.
        o->list = {TWCP_NONE};
        if (Allows(c, kCompressionJpeg) || Allows(c, kCompressionOldJpeg)) o->list.push_back(TWCP_JPEG);
        break;
    }
    case ICAP_AUTOSIZE:
        number(TWTY_UINT16, FrameTag(TAG_DETECTPAGESIZE, 0) != 0 ? TWAS_AUTO : TWAS_NONE,
               TagDefault(TAG_DETECTPAGESIZE, 0) != 0 ? TWAS_AUTO : TWAS_NONE);
        o->list = {TWAS_NONE, TWAS_AUTO};
        break;
    case CAP_FEEDERENABLED:
    case CAP_DUPLEXENABLED: {
        number(TWTY_BOOL, ScanTypeOf(id, FrameTag(TAG_SCANTYPE, kScanFlatbed)),
               ScanTypeOf(id, TagDefault(TAG_SCANTYPE, kScanFlatbed)));
        const TagChoices c = Choices(TAG_SCANTYPE);
        o->list = {FALSE};
        // A driver that lists duplex but no plain feeder still has a feeder to enable.
        if (Allows(c, kScanDuplex) || (id == CAP_FEEDERENABLED && Allows(c, kScanFeeder))) o->list.push_back(TRUE);
        break;
    }
    default: {  // CCAP_ORV_DETECTPAGESIZE, or a tag named by its 0x315 answer
        const uint16_t tag = TagOf(otherTag);
        const uint16_t tagType = m_session.TagType(tag);
        if (tagType == kTagTypeAscii) {
            o->type = TWTY_STR255;
            o->current = o->fallback = Item{TWTY_STR255, 0, {}, {}};
            char text[kTextBytes] = "";
            // The buffer's size goes along with the tag, so the driver knows how much it may
            // write. 255 characters are kept, as many as a TWTY_STR255 is meant to hold.
            if (m_session.Send(PIX_TAG_GET_ASCII, MakeTagArg(tag, kTextBytes), Ptr(text)) == kOk)
                o->current.text.assign(text, strnlen(text, 255));
            // Emptied between the two questions, so that the current text can't pass for the
            // default.
            text[0] = '\0';
            if (m_session.Send(PIX_TAG_GET_ASCII_DEF, MakeTagArg(tag, kTextBytes), Ptr(text)) == kOk)
                o->fallback.text.assign(text, strnlen(text, 255));
            break;
        }
        // Rational tags that the driver named go out as FIX32, its other number tags as INT32.
        // CCAP_ORV_DETECTPAGESIZE comes without otherTag and stays UINT16.
        const bool fix = otherTag && tagType == kTagTypeRational;
        auto item = [fix](int32_t v) { return fix ? FixItem(v) : v; };
        number(!otherTag ? TWTY_UINT16 : fix ? TWTY_FIX32 : TWTY_INT32, item(FrameTag(tag, 0)), item(TagDefault(tag, 0)));
        o->Allow(Choices(tag), item);
        break;
    }
    }
}

// Stores a value in the source or passes it to the driver and returns an ISIS code, which
// Capability translates. Values the source can judge by itself are refused with kBadArgument
// before the driver sees them.
int BridgeSource::SetValue(uint16_t id, uint16_t otherTag, const Item& value) {
    switch (id) {
    case CAP_XFERCOUNT:
        // 0 pages make no sense, and -1 is the only negative number with a meaning. The upper
        // bound is the largest value the 16-bit member holds.
        if (value.number == 0 || value.number < -1 || value.number > 32767) return kBadArgument;
        m_xferCount = static_cast<int16_t>(value.number);
        return kOk;
    case ICAP_XFERMECH:
    case ICAP_IMAGEFILEFORMAT:
    case ICAP_UNITS: {
        Offer offer;
        // The list MSG_GET offers also decides what may be set, so the two can't drift apart.
        // Units pass this check but have nothing to store.
        Describe(id, 0, &offer);
        if (!Allows(TagChoices{false, 0, 0, 0, offer.list}, value.number)) return kBadArgument;
        if (id == ICAP_XFERMECH) m_xferMech = static_cast<uint16_t>(value.number);
        if (id == ICAP_IMAGEFILEFORMAT) m_fileFormat = static_cast<uint16_t>(value.number);
        return kOk;
    }
    case ICAP_PIXELTYPE: {
        // TWPT_BW, TWPT_GRAY and TWPT_RGB are 0, 1 and 2, so the two ends cover the three types.
        if (value.number < TWPT_BW || value.number > TWPT_RGB) return kBadArgument;
        // One pixel type sets two tags: RGB is 3 samples of 8 bits, gray 1 of 8, black and white 1
        // of 1. If the driver refuses the samples, the bits aren't sent.
        const int rc = m_session.SetLong(TAG_SAMPLESPERPIXEL, value.number == TWPT_RGB ? 3 : 1);
        return rc != kOk ? rc : m_session.SetLong(TAG_BITSPERSAMPLE, value.number == TWPT_BW ? 1 : 8);
    }
    case ICAP_BITDEPTH: {
        const int32_t samples = FrameTag(TAG_SAMPLESPERPIXEL, 1);
        // The depth must divide evenly among the current samples: with 3 samples 24 becomes 8 per
        // sample, while 8 is refused. An application therefore sets the pixel type first.
        if (value.number <= 0 || samples <= 0 || value.number % samples) return kBadArgument;
        return m_session.SetLong(TAG_BITSPERSAMPLE, value.number / samples);
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        const int32_t dpi = value.type == TWTY_FIX32 ? RoundScaled(value.number) : value.number;
        if (dpi <= 0) return kBadArgument;
        return m_session.SetLong(id == ICAP_XRESOLUTION ? TAG_XRESOLUTION : TAG_YRESOLUTION, dpi);
    }
    case ICAP_COMPRESSION:
        if (value.number != TWCP_NONE && value.number != TWCP_JPEG) return kBadArgument;
        return m_session.SetLong(TAG_COMPRESSION, value.number == TWCP_JPEG ? JpegCompression() : kCompressionNone);
    case ICAP_AUTOSIZE:
        return m_session.SetLong(TAG_DETECTPAGESIZE, value.number != 0);
    case CAP_FEEDERENABLED:
    case CAP_DUPLEXENABLED: {
        // Two switches share one tag, so the new value depends on the present one. Starting from
        // flatbed, duplex on gives duplex, duplex off then leaves the feeder, and feeder off gives
        // flatbed. Feeder on keeps duplex if it was set, and duplex off changes nothing on a
        // flatbed.
        const int32_t now = FrameTag(TAG_SCANTYPE, kScanFlatbed);
        int32_t next = now;
        if (id == CAP_FEEDERENABLED)
            next = value.number ? (now == kScanDuplex ? kScanDuplex : kScanFeeder) : kScanFlatbed;
        else
            next = value.number ? kScanDuplex : (now == kScanDuplex ? kScanFeeder : now);
        return m_session.SetLong(TAG_SCANTYPE, next);
    }
    default: {
        const uint16_t tag = TagOf(otherTag);
        if (m_session.TagType(tag) == kTagTypeAscii) return m_session.Send(PIX_TAG_SET_ASCII, tag, Ptr(value.text.c_str()));
        return m_session.SetLong(tag, value.type == TWTY_FIX32 ? RoundScaled(value.number) : value.number);
    }
    }
}

// Back to the power-on value: the source's own, or the driver's default of the tags behind it.
int BridgeSource::ResetValue(uint16_t id, uint16_t otherTag) {
    std::vector<uint16_t> tags;
    switch (id) {
    case CAP_XFERCOUNT: m_xferCount = -1; return kOk;
    case ICAP_XFERMECH: m_xferMech = TWSX_NATIVE; return kOk;
    case ICAP_IMAGEFILEFORMAT: m_fileFormat = TWFF_TIFF; return kOk;
    case ICAP_UNITS: return kOk;
    case ICAP_PIXELTYPE: tags = {TAG_SAMPLESPERPIXEL, TAG_BITSPERSAMPLE}; break;
    case ICAP_BITDEPTH: tags = {TAG_BITSPERSAMPLE}; break;
    case ICAP_XRESOLUTION: tags = {TAG_XRESOLUTION}; break;
    case ICAP_YRESOLUTION: tags = {TAG_YRESOLUTION}; break;
    case ICAP_COMPRESSION: tags = {TAG_COMPRESSION}; break;
    case CAP_FEEDERENABLED: case CAP_DUPLEXENABLED: tags = {TAG_SCANTYPE}; break;
    // ICAP_AUTOSIZE and CCAP_ORV_DETECTPAGESIZE end up here with an otherTag of 0, for which TagOf
    // gives TAG_DETECTPAGESIZE.
    default: tags = {TagOf(otherTag)}; break;
    }
    for (uint16_t tag : tags) {
        // Stops at the first tag the driver refuses; tags before it have already gone back to
        // their defaults.
        const int rc = m_session.Send(PIX_TAG_SET_DEFAULT, tag, 0);
        if (rc != kOk) return rc;
    }
    return kOk;
}

// First settles whether the capability exists, then whether the message fits it, then changes the
// value if asked, and last builds the answer. The container goes out as a handle that the
// application frees.
TW_UINT16 BridgeSource::Capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
    const uint16_t id = cap->Cap;
    const bool setting = msg == MSG_SET || msg == MSG_RESET || msg == MSG_SETCONSTRAINT;
    if (setting && m_state != 4) return Fail(TWCC_SEQERROR);
    const Mapped* mapped = FindMapped(id);
    uint16_t otherTag = 0;
    if (mapped) {
        // A mapped capability exists only if the driver has its tag; a type of 0 means that it
        // doesn't.
        if (m_session.TagType(mapped->tag) == 0) return Fail(TWCC_CAPUNSUPPORTED);
    } else if (!Owned(id)) {
        // Asked last, because the first such question of a session goes through the driver's tags
        // one by one.
        otherTag = TagForCapability(id);
        if (!otherTag) return Fail(TWCC_CAPUNSUPPORTED);
    }
    const bool readOnly = id == CAP_SUPPORTEDCAPS;

    if (msg == MSG_QUERYSUPPORT) {
        int32_t flags = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
        if (!readOnly) flags |= TWQC_SET | TWQC_RESET;
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = MakeOneValue(Item{TWTY_INT32, flags, {}, {}});
        return cap->hContainer ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
    }
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT && msg != MSG_SET && msg != MSG_RESET &&
        msg != MSG_SETCONSTRAINT)
        return Fail(TWCC_BADPROTOCOL);
    // A constraint is refused for known capabilities only; an unknown one has already been
    // answered with TWCC_CAPUNSUPPORTED above.
    if (msg == MSG_SETCONSTRAINT || (readOnly && setting)) return Fail(TWCC_CAPBADOPERATION);

    if (readOnly) {
        std::vector<int32_t> caps(std::begin(kOwnCaps), std::end(kOwnCaps));
        for (const Mapped& m : kMappedCaps) caps.push_back(m.cap);
        cap->ConType = TWON_ARRAY;
        cap->hContainer = MakeArray(TWTY_UINT16, caps);
        return cap->hContainer ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
    }

    int rc = kOk;
    if (msg == MSG_SET) {
        Item value;
        if (!ReadSetValue(cap->ConType, cap->hContainer, &value)) return Fail(TWCC_BADVALUE);
        rc = SetValue(id, otherTag, value);
    } else if (msg == MSG_RESET) {
        rc = ResetValue(id, otherTag);
    }
    if (rc != kOk) {
        CallLogLine("capability 0x%04x -> ISIS %d", id, rc);
        // A tag the driver doesn't know means that the capability is missing; its other refusals
        // are put down to the value.
        return Fail(rc == kNoSuchTag ? TWCC_CAPUNSUPPORTED : TWCC_BADVALUE);
    }
    if (msg == MSG_SET) return TWRC_SUCCESS;

    Offer offer;
    // Called after ResetValue, so the current value in the answer to MSG_RESET is already the new
    // one.
    Describe(id, otherTag, &offer);
    // Only MSG_GET shows the choices, as a range or a list; MSG_GETCURRENT, MSG_GETDEFAULT and
    // capabilities without choices get a single value.
    if (msg == MSG_GET && offer.range) {
        cap->ConType = TWON_RANGE;
        cap->hContainer = MakeRange(offer.type, offer.low, offer.high, offer.step, offer.fallback.number,
                                    offer.current.number);
    } else if (msg == MSG_GET && !offer.list.empty()) {
        // An enumeration names its current and default entries by index: for 100, 200, 300 with
        // 200 set, the current index is 1.
        uint32_t current = 0, fallback = 0;
        for (uint32_t i = 0; i < offer.list.size(); ++i) {
            if (offer.list[i] == offer.current.number) current = i;
            if (offer.list[i] == offer.fallback.number) fallback = i;
        }
        cap->ConType = TWON_ENUMERATION;
        cap->hContainer = MakeEnumeration(offer.type, offer.list, current, fallback);
    } else {
        // MSG_RESET answers the value it went back to.
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = MakeOneValue(msg == MSG_GETDEFAULT ? offer.fallback : offer.current);
    }
    return cap->hContainer ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
}

}  // namespace orv::twainbridge
