// isisscan: scans a batch through an ISIS driver module and writes each page
// as an uncompressed TIFF (or the JPEG stream as .jpg).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "InfoLog.h"
#include "IsisSession.h"
#include "Options.h"
#include "TiffWriter.h"
#include "orv/IsisErrors.h"

using namespace orv;
using namespace isisscan;

namespace {
// Exit codes.
enum Exit { kExitOk = 0, kExitUsage = 1, kExitNoDriver = 2, kExitNoDevice = 3, kExitInUse = 4, kExitCancelled = 5,
            kExitFailed = 6 };

volatile LONG g_cancel = 0;

BOOL WINAPI OnConsoleBreak(DWORD) {
    InterlockedExchange(&g_cancel, 1);
    return TRUE;
}

int Fail(int code, const std::string& what) {
    switch (code) {
    case isis::kEmptyEntry:
    case isis::kLibraryLoadFailed:
        std::fprintf(stderr, "isisscan: %s: driver not found (%d)\n", what.c_str(), code);
        return kExitNoDriver;
    case isis::kNoDevice:
    case isis::kFeederNotConnected:
        std::fprintf(stderr, "isisscan: %s: no device (%d)\n", what.c_str(), code);
        return kExitNoDevice;
    case isis::kDeviceInUse:
    case isis::kDeviceLockFailed:
        std::fprintf(stderr, "isisscan: %s: device in use (%d)\n", what.c_str(), code);
        return kExitInUse;
    case isis::kCancelled:
        std::fprintf(stderr, "isisscan: %s: cancelled\n", what.c_str());
        return kExitCancelled;
    case isis::kNoSuchTag:
        std::fprintf(stderr, "isisscan: %s: no such tag\n", what.c_str());
        return kExitFailed;
    default:
        std::fprintf(stderr, "isisscan: %s: error %d\n", what.c_str(), code);
        return kExitFailed;
    }
}

std::string PagePath(const Options& o, int page, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d%s", page, extension);
    std::string folder = o.outFolder;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + o.prefix + name;
}

bool WriteJpeg(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int Scan(IsisSession& session, const Options& o) {
    int pages = 0;
    for (;;) {
        if (o.maxPages && pages >= o.maxPages) break;
        bool loaded = false;
        int rc = session.PageLoaded(&loaded);
        if (rc != isis::kOk) return Fail(rc, "page check");
        if (!loaded) break;
        LogTrace("isisscan: page %d asked for", pages + 1);
        std::vector<uint8_t> bytes;
        rc = session.ReadPage(&bytes, &g_cancel);
        if (rc != isis::kOk) {
            session.ClearScanAhead();
            return Fail(rc, "page " + std::to_string(pages + 1));
        }
        ++pages;
        std::string path, error;
        bool written;
        if (session.IsJpeg()) {
            path = PagePath(o, pages, ".jpg");
            written = WriteJpeg(path, bytes);
            if (!written) error = "cannot write " + path;
            std::printf("page %d: JPEG, %u bytes -> %s\n", pages, static_cast<unsigned>(bytes.size()), path.c_str());
        } else {
            PageFormat f = session.Format();
            if (f.length == 0 && f.RowBytes()) f.length = static_cast<uint32_t>(bytes.size() / f.RowBytes());
            path = PagePath(o, pages, ".tif");
            written = WriteTiff(path, f, bytes, &error);
            std::printf("page %d: %u x %u, %u bit, %u bytes -> %s\n", pages, f.width, f.length,
                        f.bitsPerSample * f.samplesPerPixel, static_cast<unsigned>(bytes.size()), path.c_str());
        }
        // The page's last byte is on disk: the end of the page latency.
        if (written) LogTrace("isisscan: page %d last byte written, %u bytes", pages, static_cast<unsigned>(bytes.size()));
        std::fflush(stdout);
        if (!written) {
            session.ClearScanAhead();
            std::fprintf(stderr, "isisscan: %s\n", error.c_str());
            return kExitFailed;
        }
    }
    session.ClearScanAhead();
    std::printf("%d page(s)\n", pages);
    return kExitOk;
}

// The session ends (the driver unloaded) before the log closes.
int Run(const Options& options) {
    IsisSession session;
    int rc = session.Open(options.driver);
    if (rc != isis::kOk) return Fail(rc, options.driver);
    for (const TagSetting& t : options.tags) {
        rc = session.SetTag(t.tag, t.index, t.value);
        if (rc != isis::kOk) return Fail(rc, "tag " + std::to_string(t.tag) + "=" + t.value);
    }
    if (options.list) {
        for (const std::string& line : session.ListTags()) std::printf("%s\n", line.c_str());
        return kExitOk;
    }
    return Scan(session, options);
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!ParseOptions(args, &options, &error)) {
        std::fprintf(stderr, "isisscan: %s\n%s", error.c_str(), Usage());
        return kExitUsage;
    }
    SetConsoleCtrlHandler(OnConsoleBreak, TRUE);
    OpenInfoLog(GetModuleHandleA(nullptr));
    const int result = Run(options);
    CloseInfoLog();
    return result;
}
