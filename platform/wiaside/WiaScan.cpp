// wiascan: a WIA driver side for one flatbed page. Creates the pipe, starts
// xb360host with its name, takes the page through the earlier model's SCSI
// commands and writes it as an uncompressed TIFF.
//
//   wiascan --out page.tif [--resolution 300] [--mode lineart|gray|color]
//           [--area left,top,width,length] [--port \\.\USBSCAN0] [--host path]
//
// The area is in 1/1200 inch; without it the whole glass (INQUIRY page 0xF0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BigEndian.h"
#include "TiffWriter.h"
#include "WiaSession.h"

namespace {

// Exit codes: one per way the page can fail to arrive.
enum Exit {
    kOk = 0,
    kUsage = 1,
    kNoPipe = 2,         // the pipe could not be made or xb360host not started
    kNoConnection = 3,   // xb360host did not open the pipe in time
    kNotLocked = 4,      // the device did not answer TEST UNIT READY after the lock
    kRefused = 5,        // INQUIRY, MODE SELECT or SET WINDOW refused
    kScanFailed = 6,
    kReadFailed = 7,     // READ(10) failed or the page's size does not fit the window
    kWriteFailed = 8,    // the TIFF could not be written
    kPipeBroken = 9,     // a reply did not arrive
};

constexpr const char* kDefaultHost = "C:\\Program Files\\Norvi Electronics\\PLT470\\xb360host.exe";
constexpr const char* kDefaultPort = "\\\\.\\USBSCAN0";
constexpr uint32_t kReadPiece = 0xFFFE;  // bytes per READ(10): even, below the pipe's buffer
constexpr DWORD kScanWaitMs = 30 * 60 * 1000;  // a whole page under emulation
constexpr DWORD kHostExitMs = 60000;

struct Options {
    std::string out, host = kDefaultHost, port = kDefaultPort, mode = "gray";
    int resolution = 300;
    bool area = false;
    int32_t left = 0, top = 0, width = 0, length = 0;
};

int Usage(const char* why) {
    fprintf(stderr, "wiascan: %s\nusage: wiascan --out page.tif [--resolution dpi] [--mode lineart|gray|color]\n"
                    "               [--area left,top,width,length] [--port name] [--host path]\n", why);
    return kUsage;
}

bool Parse(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            *error = "missing value after " + a;
            return false;
        }
        const std::string v = argv[++i];
        if (a == "--out") {
            o->out = v;
        } else if (a == "--host") {
            o->host = v;
        } else if (a == "--port") {
            o->port = v;
        } else if (a == "--resolution") {
            o->resolution = atoi(v.c_str());
        } else if (a == "--mode") {
            o->mode = v;
            if (v != "lineart" && v != "gray" && v != "color") {
                *error = "unknown mode " + v;
                return false;
            }
        } else if (a == "--area") {
            if (sscanf(v.c_str(), "%d,%d,%d,%d", &o->left, &o->top, &o->width, &o->length) != 4) {
                *error = "the area is left,top,width,length";
                return false;
            }
            o->area = true;
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    if (o->out.empty()) {
        *error = "--out is needed";
        return false;
    }
    return true;
}

int Fail(int code, const char* step, const wiaside::Reply& r) {
    fprintf(stderr, "wiascan: %s failed (%s, status %d, sense key 0x%02X code 0x%02X)\n", step,
            r.ok ? "answered" : "no answer", r.status.status, r.status.sense[2], r.status.sense[12]);
    return r.ok ? code : kPipeBroken;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!Parse(argc, argv, &o, &error)) return Usage(error.c_str());

    wiaside::CWiaSession session;
    if (!session.CreatePipe() || !session.StartHost(o.host)) {
        fprintf(stderr, "wiascan: cannot start %s on a pipe (error %lu)\n", o.host.c_str(), GetLastError());
        return kNoPipe;
    }
    if (!session.WaitConnected()) {
        fprintf(stderr, "wiascan: %s did not open the pipe\n", o.host.c_str());
        return kNoConnection;
    }
    auto finish = [&](int code) {
        session.Unlock();
        session.End();
        DWORD exitCode = 0;
        session.WaitHostExit(kHostExitMs, &exitCode);
        return code;
    };
    using wiaside::Reply;
    Reply r = session.PortName(o.port);
    if (!r.ok) return finish(Fail(kPipeBroken, "port name", r));
    r = session.Lock();
    if (!r.ok) return finish(Fail(kPipeBroken, "lock", r));
    r = session.Command(orv::wiapipe::kCodeNoData, wiaside::CdbTestUnitReady());
    if (!r.ok || r.status.status != 0) return finish(Fail(kNotLocked, "TEST UNIT READY", r));

    r = session.Command(orv::wiapipe::kCodeDataIn, wiaside::CdbInquiry(36), {}, 36);
    if (!r.ok || r.status.status != 0) return finish(Fail(kRefused, "INQUIRY", r));
    fprintf(stderr, "wiascan: %.8s %.16s\n", reinterpret_cast<const char*>(&r.data[8]),
            reinterpret_cast<const char*>(&r.data[16]));
    r = session.Command(orv::wiapipe::kCodeDataIn, wiaside::CdbInquiry(64, true, 0xF0), {}, 64);
    if (!r.ok || r.status.status != 0) return finish(Fail(kRefused, "INQUIRY page F0", r));
    const int32_t maxWidth = static_cast<int32_t>(wiahost::GetBe32(&r.data[20]));
    const int32_t maxLength = static_cast<int32_t>(wiahost::GetBe32(&r.data[24]));

    const std::vector<uint8_t> units = wiaside::ModeSelectUnits(1200);
    r = session.Command(orv::wiapipe::kCodeDataOut, wiaside::CdbModeSelect(uint8_t(units.size())), units);
    if (!r.ok || r.status.status != 0) return finish(Fail(kRefused, "MODE SELECT", r));

    wiaside::Window w;
    w.xres = w.yres = static_cast<uint16_t>(o.resolution);
    w.left = o.area ? o.left : 0;
    w.top = o.area ? o.top : 0;
    w.width = o.area ? o.width : maxWidth;
    w.length = o.area ? o.length : maxLength;
    isisscan::PageFormat format;
    format.xdpi = format.ydpi = static_cast<uint32_t>(o.resolution);
    format.width = static_cast<uint32_t>(static_cast<int64_t>(w.width) * o.resolution / 1200);
    if (o.mode == "lineart") {
        w.composition = 0;
        w.bpp = 1;
        format.bitsPerSample = 1;
        format.photometric = 1;  // the driver object delivers 0 as black
    } else if (o.mode == "color") {
        w.composition = 5;
        w.bpp = 24;
        format.samplesPerPixel = 3;
        format.photometric = 2;
    }
    const std::vector<uint8_t> window = wiaside::WindowParameters(w);
    r = session.Command(orv::wiapipe::kCodeDataOut, wiaside::CdbSetWindow(uint32_t(window.size())), window);
    if (!r.ok || r.status.status != 0) return finish(Fail(kRefused, "SET WINDOW", r));

    r = session.Command(orv::wiapipe::kCodeDataOut, wiaside::CdbScan(), {}, 0, kScanWaitMs);
    if (!r.ok || r.status.status != 0) return finish(Fail(kScanFailed, "SCAN", r));

    std::vector<uint8_t> page;
    for (;;) {
        r = session.Command(orv::wiapipe::kCodeDataIn, wiaside::CdbRead10(kReadPiece), {}, kReadPiece);
        if (!r.ok) return finish(Fail(kPipeBroken, "READ(10)", r));
        if (r.status.status == 0) {
            page.insert(page.end(), r.data.begin(), r.data.end());
            continue;
        }
        // The short READ: sense key 0 with the incorrect-length flag and the residue.
        if (r.status.status != -1 || r.status.sense[2] != 0x20) return finish(Fail(kReadFailed, "READ(10)", r));
        const uint32_t residue = wiahost::GetBe32(&r.status.sense[3]);
        if (residue > kReadPiece) return finish(Fail(kReadFailed, "READ(10) residue", r));
        page.insert(page.end(), r.data.begin(), r.data.begin() + (kReadPiece - residue));
        break;
    }
    r = session.Command(orv::wiapipe::kCodeDataIn, wiaside::CdbRequestSense(18), {}, 18);
    if (!r.ok) return finish(Fail(kPipeBroken, "REQUEST SENSE", r));

    const uint32_t rowBytes = format.RowBytes();
    if (rowBytes == 0 || page.size() % rowBytes != 0) {
        fprintf(stderr, "wiascan: %zu bytes are no page of %u-byte lines\n", page.size(), rowBytes);
        return finish(kReadFailed);
    }
    format.length = static_cast<uint32_t>(page.size() / rowBytes);
    const int unlocked = finish(kOk);
    if (!isisscan::WriteTiff(o.out, format, page, &error)) {
        fprintf(stderr, "wiascan: %s\n", error.c_str());
        return kWriteFailed;
    }
    fprintf(stderr, "wiascan: %u x %u pixels, %u lines written to %s\n", format.width, format.length, format.length,
            o.out.c_str());
    return unlocked;
}
