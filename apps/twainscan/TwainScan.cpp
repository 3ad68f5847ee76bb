// twainscan: a command-line TWAIN application. It opens a source through the
// data source manager (TWAINDSM.dll), sets what the command line asks and
// writes each page of one session: native and memory transfers as TIFF (JPEG
// data as .jpg), file transfers as the source writes them.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DibImage.h"
#include "PagePath.h"
#include "SoakProbe.h"
#include "TiffWriter.h"
#include "TwainContainer.h"
#include "TwainOptions.h"
#include "orv/Twain.h"

using namespace twainscan;

namespace {
// This is counted afresh for each batch: 120000 ms is two minutes, after which Scan reports that
// no notice came, disables the source and returns kExitFailed.
constexpr DWORD kReadyWaitMs = 120000;  // for the source's notice after MSG_ENABLEDS

// Call uses this pointer without a test, so main has to fill it before anything else talks to the
// manager or a source.
DSMENTRYPROC g_dsm = nullptr;
// This goes out as the origin of every call. The manager writes its Id into it when it opens, so
// the same object has to serve until the manager is closed.
TW_IDENTITY g_app{};
TW_IDENTITY g_source{};
// Notice writes this and Scan polls it. Zero means that nothing has arrived since the batch was
// enabled.
volatile LONG g_notice = 0;  // MSG_XFERREADY or MSG_CLOSEDSREQ from the source
// Scan adds its page total here on its normal return. After a first session of 3 pages, the next
// one hands PagePath number 4 first.
int g_pagesBefore = 0;       // pages of the earlier sessions of this process: the file numbers go on
bool g_probe = false;        // --probe: the first failure's codes on a "code:" line too
bool g_codeShown = false;

// For long runs: the codes the run ended with, once, on a line of their own.
void CodeLine(const std::string& text) {
    // The first line wins. Scan relies on this: it prints the real return code of a failed
    // transfer before it calls Failed, whose own line, with a fixed TWRC_FAILURE, is then dropped.
    if (!g_probe || g_codeShown) return;
    g_codeShown = true;
    std::printf("code: %s\n", text.c_str());
    std::fflush(stdout);
}

std::string Codes(TW_UINT16 rc, TW_UINT16 condition) {
    return "rc " + std::to_string(rc) + " condition " + std::to_string(condition);
}

// A null dest addresses the manager itself, &g_source the open source. The type behind data has to
// fit dat, because the void pointer takes away any check by the compiler.
TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return g_dsm(&g_app, dest, dg, dat, msg, data);
}

// Ask this straight after the call that failed and with the same destination, since a later
// operation can replace the code. The zeroed status gives 0 if the call fills nothing in.
TW_UINT16 Condition(TW_IDENTITY* dest) {
    TW_STATUS status{};
    Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

// The source's notice may arrive while MSG_ENABLEDS is still running or while Scan dispatches
// messages. The callback therefore just stores the message and leaves all further TWAIN calls to
// Scan's loop.
TW_UINT16 ORV_STDCALL Notice(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, void*) {
    InterlockedExchange(&g_notice, msg);
    return TWRC_SUCCESS;
}

// The caller fetches the condition first, because only it knows whether the manager or the source
// has to be asked. The result is the process's exit code: TWCC_NOMEDIA, for example, becomes
// kExitNoDevice, and codes not listed become kExitFailed.
int Failed(const char* what, TW_UINT16 condition) {
    std::fprintf(stderr, "twainscan: %s: condition code %u\n", what, condition);
    CodeLine(Codes(TWRC_FAILURE, condition));
    switch (condition) {
    case TWCC_NODS: return kExitNoSource;
    case TWCC_CHECKDEVICEONLINE: case TWCC_NOMEDIA: return kExitNoDevice;
    case TWCC_MAXCONNECTIONS: case TWCC_DENIED: return kExitInUse;
    default: return kExitFailed;
    }
}

// The container travels as a global memory handle, which is unlocked before the source is called.
// For MSG_SET the application keeps ownership, so the block is freed here whether the source
// accepts the value or not.
TW_UINT16 SetOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!block) return TWRC_FAILURE;
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    one->ItemType = type;
    one->Item = item;
    GlobalUnlock(block);
    TW_CAPABILITY c{cap, TWON_ONEVALUE, TwAddr(block)};
    const TW_UINT16 rc = Call(&g_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    GlobalFree(block);
    return rc;
}

// The item carries the bit pattern of the fixed-point number, not its integer value. For 200.5 the
// whole part 200 (0x00C8) lies in the low half and the fraction 0x8000 in the high half, giving
// 0x800000C8.
TW_UINT32 Fix32Item(double v) {
    const TW_FIX32 fix = TwFix32(v);
    TW_UINT32 item = 0;
    std::memcpy(&item, &fix, sizeof fix);
    return item;
}

// The current item type of a capability (TWTY_INT32 when the source does not say).
TW_UINT16 CurrentType(TW_UINT16 cap) {
    TW_CAPABILITY c{cap, TWON_ONEVALUE, 0};
    TW_UINT16 type = TWTY_INT32;
    // For a MSG_GETCURRENT that succeeds, the source allocates the container and the application
    // has to free it.
    if (Call(&g_source, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) == TWRC_SUCCESS && c.hContainer) {
        HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(c.hContainer));
        // Every TWAIN container that carries values starts with its 16-bit item type, so two bytes
        // are enough and ConType need not be looked at.
        if (GlobalSize(block) >= 2) {
            const auto* head = static_cast<const TW_UINT16*>(GlobalLock(block));
            if (head) type = *head;
            GlobalUnlock(block);
        }
        GlobalFree(block);
    }
    return type;
}

// --cap ID=VALUE as one value of the capability's current type.
bool SetCap(const CapSetting& s) {
    const TW_UINT16 type = CurrentType(s.cap);
    TW_UINT16 rc;
    // The string type codes are consecutive, so this range covers STR32, STR64, STR128 and STR255.
    if (type >= TWTY_STR32 && type <= TWTY_STR255) {
        // These are the storage sizes of the TWAIN string types, which are larger than the number
        // in the name for the first three: 34 bytes for STR32.
        const size_t bytes = type == TWTY_STR32 ? 34 : type == TWTY_STR64 ? 66 : type == TWTY_STR128 ? 130 : 256;
        HGLOBAL block = GlobalAlloc(GHND, 2 + bytes);
        if (!block) return false;
        // A string does not fit the 32-bit Item of TW_ONEVALUE, so the container is laid out by
        // hand: the type at offset 0, the text from offset 2. GHND zeroes the block, and copying
        // at most bytes - 1 characters keeps the last byte as terminator.
        auto* at = static_cast<char*>(GlobalLock(block));
        std::memcpy(at, &type, 2);
        std::strncpy(at + 2, s.value.c_str(), bytes - 1);
        GlobalUnlock(block);
        TW_CAPABILITY c{s.cap, TWON_ONEVALUE, TwAddr(block)};
        rc = Call(&g_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        GlobalFree(block);
    } else if (type == TWTY_FIX32) {
        rc = SetOneValue(s.cap, type, Fix32Item(std::atof(s.value.c_str())));
    } else {
        const std::string v = s.value == "TRUE" || s.value == "true" ? "1" : s.value == "FALSE" || s.value == "false" ? "0" : s.value;
        char* end = nullptr;
        // Base 0 takes the prefix into account: "0x10" is 16 and "010" is 8.
        const long n = std::strtol(v.c_str(), &end, 0);
        // An empty text has to be tested on its own, because strtol then leaves end on the
        // terminator, just as after a complete number. With "12a" end stops at the "a" and the
        // value is rejected before the source is asked.
        if (v.empty() || *end) {
            std::fprintf(stderr, "twainscan: capability %u: \"%s\" is not a number\n", s.cap, s.value.c_str());
            return false;
        }
        rc = SetOneValue(s.cap, type, static_cast<TW_UINT32>(n));
    }
    // Only TWRC_SUCCESS counts as accepted. TWRC_CHECKSTATUS, with which a source says that it
    // took a nearby value instead, is reported as a refusal too.
    if (rc != TWRC_SUCCESS) {
        std::fprintf(stderr, "twainscan: capability %u = %s: refused (rc %u, condition code %u)\n", s.cap,
                     s.value.c_str(), rc, Condition(&g_source));
        return false;
    }
    return true;
}

std::string Shown(const orv::twain::TwainValue& v) {
    char text[64];
    switch (v.itemType()) {
    case TWTY_BOOL: return v.raw() ? "TRUE" : "FALSE";
    case TWTY_FIX32: {
        TW_FIX32 fix{};
        const uint32_t raw = v.raw();
        std::memcpy(&fix, &raw, sizeof fix);
        std::snprintf(text, sizeof text, "%g", TwFix32ToDouble(fix));
        return text;
    }
    case TWTY_UINT8: case TWTY_UINT16: case TWTY_UINT32:
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(v.raw()));
        return text;
    case TWTY_INT8: case TWTY_INT16: case TWTY_INT32:
        // The cast to a signed 32-bit value comes first so that a raw 0xFFFFFFFF is shown as -1.
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<int32_t>(v.raw())));
        return text;
    default:
        // What is left is tried as text, then as a frame in the order left, top, right, bottom. A
        // type that offers neither is shown by its number.
        if (v.text()) return v.text();
        if (const TW_FRAME* f = v.frame()) {
            std::snprintf(text, sizeof text, "%g,%g,%g,%g", TwFix32ToDouble(f->Left), TwFix32ToDouble(f->Top),
                          TwFix32ToDouble(f->Right), TwFix32ToDouble(f->Bottom));
            return text;
        }
        return "(item type " + std::to_string(v.itemType()) + ")";
    }
}

// --get ID: "capability 0x1013 = TRUE", the source's answer to MSG_GETCURRENT.
bool ShowCap(TW_UINT16 cap) {
    TW_CAPABILITY c{cap, TWON_ONEVALUE, 0};
    const TW_UINT16 rc = Call(&g_source, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c);
    if (rc != TWRC_SUCCESS) {
        std::fprintf(stderr, "twainscan: capability 0x%04X: not read (rc %u, condition code %u)\n", cap, rc,
                     Condition(&g_source));
        return false;
    }
    HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(c.hContainer));
    std::vector<orv::twain::TwainValue> values;
    const auto* at = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    // A missing or unlockable block is turned into TWRC_FAILURE here, so that it ends in the same
    // message as a container that cannot be parsed. The block is the application's and is freed
    // before the result is judged.
    const uint16_t read = at ? orv::twain::ReadContainerValues(c.ConType, at, GlobalSize(block), values) : TWRC_FAILURE;
    if (at) GlobalUnlock(block);
    if (block) GlobalFree(block);
    if (read != TWRC_SUCCESS || values.empty()) {
        std::fprintf(stderr, "twainscan: capability 0x%04X: the answer cannot be read\n", cap);
        return false;
    }
    std::printf("capability 0x%04X = %s\n", cap, Shown(values[0]).c_str());
    std::fflush(stdout);
    return true;
}

// This needs an open source that is not yet enabled. A refusal is reported and the remaining
// settings are still tried, so one run shows all refusals; the false result then keeps Scan from
// enabling the source.
bool Settings(const Options& o) {
    bool ok = true;
    auto set = [&](const char* what, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
        if (SetOneValue(cap, type, item) != TWRC_SUCCESS) {
            std::fprintf(stderr, "twainscan: %s refused (condition code %u)\n", what, Condition(&g_source));
            ok = false;
        }
    };
    const TW_UINT16 mech = o.transfer == Transfer::kNative ? TWSX_NATIVE : o.transfer == Transfer::kFile ? TWSX_FILE : TWSX_MEMORY;
    set("ICAP_XFERMECH", ICAP_XFERMECH, TWTY_UINT16, mech);
    // -1 is TWAIN's default for this capability and means any number of pages, so it need not be
    // sent. The cast holds a negative count to the low 16 bits, the width of TWTY_INT16.
    if (o.count != -1) set("CAP_XFERCOUNT", CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(o.count));
    // Zero is a real pixel type (TWPT_BW), so a negative number has to stand for no choice.
    if (o.pixelType >= 0) set("ICAP_PIXELTYPE", ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT32>(o.pixelType));
    if (o.resolution) {
        set("ICAP_XRESOLUTION", ICAP_XRESOLUTION, TWTY_FIX32, Fix32Item(o.resolution));
        set("ICAP_YRESOLUTION", ICAP_YRESOLUTION, TWTY_FIX32, Fix32Item(o.resolution));
    }
    if (o.autoSize) set("ICAP_AUTOSIZE", ICAP_AUTOSIZE, TWTY_UINT16, TWAS_AUTO);
    // The call stands left of && so that it runs even after an earlier failure. These entries
    // follow the named options and keep their order: a --cap can override one of those, and a
    // --get shows the effect of the entries before it.
    for (const CapSetting& s : o.caps) ok = (s.get ? ShowCap(s.cap) : SetCap(s)) && ok;
    // The frame is read in the source's current units. Setting it last lets a unit chosen with
    // --cap apply to it.
    if (o.frameSet) {
        TW_IMAGELAYOUT layout{};
        layout.Frame = TW_FRAME{TwFix32(o.frame.left), TwFix32(o.frame.top), TwFix32(o.frame.right), TwFix32(o.frame.bottom)};
        if (Call(&g_source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout) != TWRC_SUCCESS) {
            std::fprintf(stderr, "twainscan: frame refused (condition code %u)\n", Condition(&g_source));
            ok = false;
        }
    }
    return ok;
}

isisscan::PageFormat FormatOf(const TW_IMAGEINFO& info) {
    isisscan::PageFormat f;
    f.width = static_cast<uint32_t>(info.ImageWidth);
    // A source reports -1 when it does not know the length beforehand. That becomes 0 here, and
    // the native and memory transfers later put in the length they really received.
    f.length = static_cast<uint32_t>(info.ImageLength > 0 ? info.ImageLength : 0);
    f.samplesPerPixel = static_cast<uint16_t>(info.SamplesPerPixel);
    f.bitsPerSample = static_cast<uint16_t>(info.BitsPerSample[0]);
    // These are TIFF's photometric values: 2 is RGB, 1 is BlackIsZero.
    f.photometric = info.PixelType == TWPT_RGB ? 2 : 1;  // TWAIN's 0 is black
    f.xdpi = static_cast<uint32_t>(std::lround(TwFix32ToDouble(info.XResolution)));
    f.ydpi = static_cast<uint32_t>(std::lround(TwFix32ToDouble(info.YResolution)));
    return f;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may reach the disk only on closing, so a failing fclose counts as a failed
    // write. The file is closed even if fwrite came up short.
    return std::fclose(file) == 0 && ok;
}

// One page by the chosen transfer; the written path in *path. A TWAIN return code;
// *cancelled when the application itself ended the transfer (--cancel-after).
TW_UINT16 TransferPage(const Options& o, int page, std::string* path, std::string* detail, bool* cancelled) {
    TW_IMAGEINFO info{};
    // The image information is asked before the transfer begins, while the page is announced but
    // not yet moving. Where a return below leaves *detail empty, Scan prints "transfer failed"
    // instead.
    TW_UINT16 rc = Call(&g_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS) return rc;
    isisscan::PageFormat format = FormatOf(info);
    std::string error;
    char text[160];
    if (o.transfer == Transfer::kNative) {
        TW_UINT32 handle = 0;
        rc = Call(&g_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        // Only TWRC_XFERDONE delivers a handle. From then on the DIB belongs to the application,
        // which frees it below whether it could be read or not.
        if (rc != TWRC_XFERDONE) return rc;
        HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(handle));
        const auto* dib = static_cast<const uint8_t*>(GlobalLock(block));
        orv::twainbridge::RowImage image;
        std::vector<uint8_t> rows;
        bool blackIsZero = true;
        const bool read = dib && orv::twainbridge::ReadDib(dib, GlobalSize(block), &image, &rows, &blackIsZero);
        GlobalUnlock(block);
        GlobalFree(block);
        // The comma operator stores the reason first and then yields the return code; the other
        // failure returns below work the same way.
        if (!read) return *detail = "the DIB cannot be read", TWRC_FAILURE;
        // The DIB's own size replaces the announced one, since the rows written come from the DIB.
        format.width = image.width;
        format.length = image.length;
        // 24 bits are written as RGB. Otherwise the polarity found by ReadDib decides between
        // BlackIsZero (1) and WhiteIsZero (0).
        format.photometric = image.bitsPerPixel == 24 ? 2 : blackIsZero ? 1 : 0;
        *path = cmdline::PagePath(o, page, ".tif");
        if (!isisscan::WriteTiff(*path, format, rows, &error)) return *detail = error, TWRC_FAILURE;
        std::snprintf(text, sizeof text, "native, %u x %u, %u bit", format.width, format.length,
                      format.bitsPerSample * format.samplesPerPixel);
    } else if (o.transfer == Transfer::kFile) {
        TW_SETUPFILEXFER setup{};
        const char* extension = o.format == FileFormat::kTiff ? ".tif" : o.format == FileFormat::kBmp ? ".bmp" : ".jpg";
        *path = cmdline::PagePath(o, page, extension);
        // A name that does not fit together with its terminator is refused, as a shortened one
        // would send the page to another path. The zeroed structure supplies the terminator after
        // strncpy.
        if (path->size() >= sizeof setup.FileName) return *detail = "the file name is too long", TWRC_FAILURE;
        std::strncpy(setup.FileName, path->c_str(), sizeof setup.FileName - 1);
        // This choice has to stay in step with the extension above, or the file's content would
        // not match its name.
        setup.Format = o.format == FileFormat::kTiff ? TWFF_TIFF : o.format == FileFormat::kBmp ? TWFF_BMP : TWFF_JFIF;
        // The setup is sent for each page because it carries that page's file name.
        rc = Call(&g_source, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
        if (rc != TWRC_SUCCESS) return rc;
        rc = Call(&g_source, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        if (rc == TWRC_FAILURE && Condition(&g_source) == TWCC_BADVALUE) return *detail = "the source refused the file", rc;
        if (rc != TWRC_XFERDONE) return rc;
        // The source writes the file itself and it is not opened here, so these figures are the
        // ones announced before the transfer.
        std::snprintf(text, sizeof text, "file, %d x %d, %d bit, %u dpi%s", static_cast<int>(info.ImageWidth),
                      static_cast<int>(info.ImageLength), info.BitsPerPixel, format.xdpi,
                      info.Compression == TWCP_JPEG ? ", JPEG" : "");
    } else {
        TW_SETUPMEMXFER setup{};
        rc = Call(&g_source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
        if (rc != TWRC_SUCCESS) return rc;
        // A source without a preferred size leaves it at 0, and then its minimum is used.
        const TW_UINT32 size = setup.Preferred ? setup.Preferred : setup.MinBufSize;
        HGLOBAL block = GlobalAlloc(GHND, size);
        std::vector<uint8_t> buffer(o.memoryHandle ? 0 : size);
        std::vector<uint8_t> bytes;
        int strips = 0;
        uint32_t rows = 0;
        bool jpeg = info.Compression == TWCP_JPEG;
        // Each call fetches one strip. TWRC_SUCCESS means that more follow, while TWRC_XFERDONE
        // comes with the last strip, whose data still counts; that is why the bytes are appended
        // before the code is tested.
        for (;;) {
            // The structure is built anew for each strip, because the source writes its results
            // into it.
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | (o.memoryHandle ? TWMF_HANDLE : TWMF_POINTER);
            strip.Memory.Length = size;
            strip.Memory.TheMem = o.memoryHandle ? TwAddr(block) : TwAddr(buffer.data());
            rc = Call(&g_source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            const uint8_t* at = o.memoryHandle ? static_cast<const uint8_t*>(GlobalLock(block)) : buffer.data();
            // The reported count is limited to the buffer: with a buffer of 65536 bytes, a report
            // of 70000 copies 65536, so the copy does not read past its end.
            const TW_UINT32 n = strip.BytesWritten <= size ? strip.BytesWritten : size;
            bytes.insert(bytes.end(), at, at + n);
            if (o.memoryHandle) GlobalUnlock(block);
            ++strips;
            rows += strip.Rows;
            jpeg = jpeg || strip.Compression == TWCP_JPEG;
            if (rc == TWRC_XFERDONE) break;
            // Zero switches this off. The test follows the one for the last strip, so a completed
            // page is not cancelled. With a limit of 100000 and strips of 65536 bytes, it stops
            // after the second strip, at 131072 bytes.
            if (o.cancelAfter && bytes.size() >= o.cancelAfter) {
                *cancelled = true;
                rc = TWRC_CANCEL;
                *detail = "cancelled after " + std::to_string(bytes.size()) + " bytes";
                break;
            }
        }
        GlobalFree(block);
        // A page that broke off or was cancelled leaves no file, since writing starts only after
        // this point.
        if (rc != TWRC_XFERDONE) return rc;
        if (jpeg) {
            *path = cmdline::PagePath(o, page, ".jpg");
            if (!WriteBytes(*path, bytes)) return *detail = "cannot write " + *path, TWRC_FAILURE;
        } else {
            // The counted rows replace the announced length, which is 0 if the source did not know
            // it.
            format.length = rows;
            *path = cmdline::PagePath(o, page, ".tif");
            if (!isisscan::WriteTiff(*path, format, bytes, &error)) return *detail = error, TWRC_FAILURE;
        }
        std::snprintf(text, sizeof text, "memory, %u x %u, %u bit, %d strips, %u rows%s", format.width, rows,
                      format.bitsPerSample * format.samplesPerPixel, strips, rows, jpeg ? ", JPEG" : "");
    }
    *detail = text;
    return TWRC_XFERDONE;
}

int Scan(const Options& o) {
    TW_CALLBACK callback{};
    callback.CallBackProc = TwAddr(reinterpret_cast<void*>(&Notice));
    // The callback has to be registered before the source is enabled, as the first notice may come
    // at once.
    if (Call(&g_source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback) != TWRC_SUCCESS)
        return Failed("callback", Condition(nullptr));
    if (!Settings(o)) return kExitFailed;
    if (!o.scan) return kExitOk;
    // The same structure serves MSG_ENABLEDS and MSG_DISABLEDS. A shown user interface is also
    // asked to be modal.
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(o.showUi), static_cast<TW_BOOL>(o.showUi), 0};
    int exitCode = kExitOk;
    int pages = 0;
    for (int batch = 1; batch <= o.batches && exitCode == kExitOk; ++batch) {
        // The reset has to come before MSG_ENABLEDS: done afterwards, it could wipe out a notice
        // that arrived during that call.
        InterlockedExchange(&g_notice, 0);
        if (Call(&g_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS)
            return Failed("enable", Condition(&g_source));
        const DWORD started = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512 ms. Messages are dispatched meanwhile, because windows the source
        // creates on this thread would stall otherwise.
        while (g_notice == 0 && GetTickCount() - started < kReadyWaitMs) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            Sleep(10);
        }
        if (g_notice == MSG_XFERREADY) {
            for (;;) {
                std::string path, detail;
                bool cancelled = false;
                // The file number runs on across sessions, while the page numbers in the messages
                // start at 1 in each session.
                const TW_UINT16 rc = TransferPage(o, g_pagesBefore + pages + 1, &path, &detail, &cancelled);
                TW_PENDINGXFERS pending{};
                if (rc != TWRC_XFERDONE) {
                    // The condition is fetched before MSG_ENDXFER, which could replace it. After
                    // the application's own cancel there is no failure of the source to ask about.
                    const TW_UINT16 condition = cancelled ? TW_UINT16{TWCC_SUCCESS} : Condition(&g_source);
                    std::fprintf(stderr, "twainscan: page %d: %s (rc %u, condition code %u)\n", pages + 1,
                                 detail.empty() ? "transfer failed" : detail.c_str(), rc, condition);
                    // Ending a transfer under way is how an application cancels it.
                    const TW_UINT16 end = Call(&g_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
                    // The count is kept because MSG_RESET writes to the same structure.
                    const TW_UINT16 left = pending.Count;
                    // The reset discards the pages still waiting. With a count of 0, MSG_ENDXFER
                    // has already left the transfer states and there is nothing to reset.
                    if (pending.Count != 0) Call(&g_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
                    if (cancelled)
                        CodeLine("cancelled, end of transfer rc " + std::to_string(end) + " pending " +
                                 std::to_string(left));
                    else
                        CodeLine(Codes(rc, condition));
                    // TWRC_CANCEL leads to kExitCancelled whether the application or the source
                    // ended the page; other codes get their exit code from the condition.
                    exitCode = rc == TWRC_CANCEL ? kExitCancelled : Failed("transfer", condition);
                    break;
                }
                ++pages;
                if (!o.quiet) std::printf("page %d: %s -> %s\n", pages, detail.c_str(), path.c_str());
                std::fflush(stdout);
                // Each finished page has to be acknowledged before the next can be asked for. The
                // call also fills in how many are still pending.
                if (Call(&g_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) {
                    exitCode = Failed("end of transfer", Condition(&g_source));
                    break;
                }
                // The measurement is taken after the page has been acknowledged and TransferPage
                // has returned, so that page's local buffers are no longer held.
                if (o.probe) {
                    std::printf("%s\n", isisscan::ProbeLine(pages, isisscan::MeasureHoldings()).c_str());
                    std::fflush(stdout);
                }
                // Only 0 ends the batch. A source that does not know how many pages follow reports
                // -1, which is 65535 in this unsigned field, and the loop goes on.
                if (pending.Count == 0) break;
            }
        } else if (g_notice == MSG_CLOSEDSREQ) {
            // With the user interface shown, a request to close counts as a cancel. Without it,
            // the batch simply had no page, and the next batch still runs.
            if (o.showUi) exitCode = kExitCancelled;
            else if (!o.quiet) std::printf("no page\n");
        } else {
            std::fprintf(stderr, "twainscan: the source sent no notice\n");
            CodeLine("no notice");
            exitCode = kExitFailed;
        }
        // The call stands first in the condition, so the source is disabled after a failed batch
        // too. An exit code set earlier is kept, as it names the first cause.
        if (Call(&g_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS && exitCode == kExitOk)
            exitCode = Failed("disable", Condition(&g_source));
    }
    if (!o.quiet) std::printf("%d page(s)\n", pages);
    g_pagesBefore += pages;
    return exitCode;
}

int List() {
    TW_IDENTITY id{};
    TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
    while (rc == TWRC_SUCCESS) {
        std::printf("%s | %s | %s\n", id.ProductName, id.Manufacturer, id.ProductFamily);
        rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id);
    }
    // TWRC_ENDOFLIST is the normal end of the enumeration; any other code that stops the loop is a
    // failure of the manager.
    return rc == TWRC_ENDOFLIST ? kExitOk : Failed("list", Condition(nullptr));
}
}  // namespace

int main(int argc, char** argv) {
    Options o;
    const int read = cmdline::ReadArguments("twainscan", argc, argv, &o, ParseOptions, Usage());
    // A result of 0 or more is already the exit code; a negative one means that the run goes on.
    if (read >= 0) return read;
    g_probe = o.probe;
    HMODULE dsm = LoadLibraryA("TWAINDSM.dll");
    // A missing library and a library without the entry point both end in a null pointer and so in
    // the same message.
    g_dsm = dsm ? reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(dsm, "DSM_Entry"))) : nullptr;
    if (!g_dsm) {
        std::fprintf(stderr, "twainscan: no data source manager (TWAINDSM.dll)\n");
        return kExitNoSource;
    }
    g_app.Version = TW_VERSION{1, 0, TWLG_ENGLISH, TWCY_USA, "twainscan 1.0"};
    g_app.ProtocolMajor = TWON_PROTOCOLMAJOR;
    g_app.ProtocolMinor = TWON_PROTOCOLMINOR;
    // DF_APP2 declares a TWAIN 2 application, which is what the callback registration in Scan
    // builds on.
    g_app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(g_app.Manufacturer, "Norvi Electronics");
    std::strcpy(g_app.ProductFamily, "Tools");
    std::strcpy(g_app.ProductName, "twainscan");
    // The manager wants a parent window. A message-only window gives it a handle without anything
    // appearing on the screen.
    HWND parent = CreateWindowA("STATIC", "twainscan", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    TW_UINT32 parentField = TwAddr(parent);
    // Each session opens the manager and the source and closes both again,
    // as an application does that scans once more in the same process.
    int exitCode = kExitOk;
    // A later session opens the source by the identity the last open left,
    // as an application keeps it.
    g_source = TW_IDENTITY{};
    std::strncpy(g_source.ProductName, o.source.c_str(), sizeof g_source.ProductName - 1);
    // A list needs a single session, and the first failure ends the remaining ones.
    for (int session = 0; session < (o.list ? 1 : o.sessions) && exitCode == kExitOk; ++session) {
        if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parentField) != TWRC_SUCCESS) {
            std::fprintf(stderr, "twainscan: the manager did not open\n");
            exitCode = kExitFailed;
            break;
        }
        if (o.list) {
            exitCode = List();
        } else {
            // On success the manager fills g_source with the identity of the opened source, and
            // later calls use it as their destination.
            const TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_source);
            if (rc != TWRC_SUCCESS) {
                // The source is not open, so the condition is asked of the manager.
                exitCode = Failed(("source \"" + o.source + "\"").c_str(), Condition(nullptr));
            } else {
                if (!o.quiet) std::printf("source: %.34s\n", g_source.ProductName);
                exitCode = Scan(o);
                // This is reached after every return from Scan, including its early ones, and has
                // to come before the manager is closed.
                Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_source);
            }
        }
        Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parentField);
    }
    // The window has to outlive the last MSG_CLOSEDSM, which still passes its handle. The library
    // goes last, since g_dsm points into it.
    if (parent) DestroyWindow(parent);
    FreeLibrary(dsm);
    return exitCode;
}
