// isisscan: scans a batch through an ISIS driver module and writes each page
// as an uncompressed TIFF (or the JPEG stream as .jpg).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "InfoLog.h"
#include "IsisSession.h"
#include "Options.h"
#include "PagePath.h"
#include "SoakProbe.h"
#include "TiffWriter.h"
#include "orv/IsisErrors.h"

using namespace orv;
using namespace isisscan;

namespace {
// Exit codes.
enum Exit { kExitOk = 0, kExitUsage = 1, kExitNoDriver = 2, kExitNoDevice = 3, kExitInUse = 4, kExitCancelled = 5,
            kExitFailed = 6 };

volatile LONG g_cancel = 0;
bool g_probe = false;

BOOL WINAPI OnConsoleBreak(DWORD) {
    InterlockedExchange(&g_cancel, 1);
    return TRUE;
}

int Fail(int code, const std::string& what) {
    if (g_probe) std::printf("code: %d\n", code);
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

// The user's cancel while the unit scans the page: FILE appears (the soak
// makes it once the unit has served some of the page's READs). Looked for
// until the bound; a file that never comes leaves the page to be read.
bool CancelFileAppears(const std::string& path) {
    constexpr DWORD kLookMs = 50;
    constexpr DWORD kBoundMs = 120000;
    for (DWORD waited = 0; waited < kBoundMs; waited += kLookMs) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            InterlockedExchange(&g_cancel, 1);
            return true;
        }
        Sleep(kLookMs);
    }
    return false;
}

// The output folder takes files: checked before the unit scans.
bool FolderWritable(const Options& o, std::string* error) {
    const std::string probe = cmdline::PagePath(o, 0, ".probe");
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot write into the output folder \"" + o.outFolder + "\" (error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(file);
    return true;
}

int Scan(IsisSession& session, const Options& o) {
    int pages = 0;
    int batch = 1;
    for (;;) {
        if (o.maxPages && pages >= o.maxPages) break;
        bool loaded = false;
        int rc = session.PageLoaded(&loaded);
        if (rc != isis::kOk) return Fail(rc, "page check");
        if (!loaded) {
            // A flatbed batch ends after its page: the next one starts afresh.
            if (batch++ >= o.batches) break;
            session.ClearScanAhead();
            continue;
        }
        const int page = pages + 1;
        LogTrace("isisscan: page %d asked for", page);
        const DWORD started = GetTickCount();
        // The page goes to its file as it comes: JPEG or TIFF as the driver's
        // tags say, known once its first bytes arrive.
        PageFile file;
        bool jpeg = false;
        std::string error;
        auto open = [&]() {
            jpeg = session.IsJpeg();
            return file.Open(cmdline::PagePath(o, page, jpeg ? ".jpg" : ".tif"), !jpeg, &error);
        };
        bool opened = false;
        rc = session.ReadPage(
            [&](const uint8_t* data, size_t size) {
                if (!opened && !(opened = open())) return false;
                if (o.cancelAfter && file.bytes() + size >= o.cancelAfter) InterlockedExchange(&g_cancel, 1);
                return file.Write(data, size, &error);
            },
            &g_cancel, o.cancelWhen.empty() ? std::function<bool()>() : [&o] { return CancelFileAppears(o.cancelWhen); });
        if (rc == isis::kOk && !opened) opened = open();
        if (rc == IsisSession::kSinkFailed || (rc == isis::kOk && !opened)) {
            file.Abandon();
            session.ClearScanAhead();
            std::fprintf(stderr, "isisscan: page %d: %s\n", page, error.c_str());
            return kExitFailed;
        }
        if (rc != isis::kOk) {
            file.Abandon();
            session.ClearScanAhead();
            return Fail(rc, "page " + std::to_string(page));
        }
        PageFormat f = session.Format();
        const uint64_t bytes = file.bytes();
        const std::string path = file.path();
        if (!file.Finish(f, &error)) {
            session.ClearScanAhead();
            std::fprintf(stderr, "isisscan: page %d: %s\n", page, error.c_str());
            return kExitFailed;
        }
        ++pages;
        // The page's last byte is on disk: the end of the page latency.
        LogTrace("isisscan: page %d last byte written, %u bytes", page, static_cast<unsigned>(bytes));
        const double seconds = (GetTickCount() - started) / 1000.0;
        if (!o.quiet) {
            if (jpeg) {
                std::printf("page %d: JPEG, %llu bytes, %.1f s -> %s\n", page, static_cast<unsigned long long>(bytes),
                            seconds, path.c_str());
            } else {
                if (f.length == 0 && f.RowBytes()) f.length = static_cast<uint32_t>(bytes / f.RowBytes());
                std::printf("page %d: %u x %u, %u bit, %llu bytes, %.1f s -> %s\n", page, f.width, f.length,
                            f.bitsPerSample * f.samplesPerPixel, static_cast<unsigned long long>(bytes), seconds,
                            path.c_str());
            }
            std::fflush(stdout);
        }
        for (uint16_t tag : o.pageTags) {
            const auto& received = IsisSession::ReceivedTags();
            const auto it = received.find(tag);
            if (it == received.end())
                std::printf("page %d: tag %u not sent\n", page, static_cast<unsigned>(tag));
            else
                std::printf("page %d: tag %u = %ld\n", page, static_cast<unsigned>(tag), static_cast<long>(it->second));
            std::fflush(stdout);
        }
        if (o.probe) {
            std::printf("%s\n", ProbeLine(page, MeasureHoldings()).c_str());
            std::fflush(stdout);
        }
    }
    session.ClearScanAhead();
    // The scanning process's peak private memory: what a large page costs.
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        std::printf("%d page(s), peak private memory %.1f MB\n", pages, memory.PeakPagefileUsage / 1048576.0);
    else
        std::printf("%d page(s)\n", pages);
    return kExitOk;
}

// The session ends (the driver unloaded) before the log closes.
// One of the driver's dialogs, modal over no window; the user's OK or Cancel
// ends the program (0, or 5 after Cancel), or is said on a line of its own
// ("dialog settings: OK" or "... cancelled") when a scan follows.
int ShowDialog(IsisSession& session, const std::string& name, bool thenScan, long flags) {
    const struct {
        const char* name;
        uint16_t msg;
    } dialogs[] = {{"about", isis::PIX_DRV_ABOUT},         {"settings", isis::PIX_DRV_SET_DIALOG},
                   {"more", isis::PIX_DRV_SET_MORE},       {"area", isis::PIX_DRV_AREA_DIALOG},
                   {"configure", isis::PIX_DRV_CONFIGURE}};
    for (const auto& d : dialogs) {
        if (name != d.name) continue;
        int rc = session.Send(d.msg, 0, flags);
        // The core's answers come composed: the ISIS code in the high word,
        // the driver's id in the low one.
        if (rc < -0xFFFF) rc >>= 16;
        if (thenScan && (rc == isis::kOk || rc == isis::kCancelled)) {
            std::printf("dialog %s: %s\n", name.c_str(), rc == isis::kOk ? "OK" : "cancelled");
            std::fflush(stdout);
        }
        if (rc == isis::kCancelled) return kExitCancelled;
        return rc == isis::kOk ? kExitOk : Fail(rc, "dialog " + name);
    }
    return kExitUsage;
}

int Run(const Options& options) {
    std::string error;
    if (!options.list && (options.dialog.empty() || options.thenScan) && !FolderWritable(options, &error)) {
        std::fprintf(stderr, "isisscan: %s\n", error.c_str());
        return kExitUsage;
    }
    IsisSession session;
    int rc = session.Open(options.driver);
    if (rc != isis::kOk) return Fail(rc, options.driver);
    // The named settings: a driver that does not take one of their tags
    // (yet) scans without it, and says so.
    for (const TagSetting& t : options.named) {
        rc = session.SetTag(t.tag, t.index, t.value);
        if (rc == isis::kNoSuchTag) {
            std::fprintf(stderr, "isisscan: warning: the driver does not take tag %u (=%s); scanning without it\n",
                         t.tag, t.value.c_str());
        } else if (rc != isis::kOk) {
            return Fail(rc, "tag " + std::to_string(t.tag) + "=" + t.value);
        }
    }
    for (const TagSetting& t : options.tags) {
        rc = session.SetTag(t.tag, t.index, t.value);
        if (rc != isis::kOk) return Fail(rc, "tag " + std::to_string(t.tag) + "=" + t.value);
    }
    if (!options.dialog.empty()) {
        rc = ShowDialog(session, options.dialog, options.thenScan, options.dialogFlags);
        if (!options.thenScan || (rc != kExitOk && rc != kExitCancelled)) return rc;
    }
    if (options.list) {
        for (const std::string& line : session.ListTags()) std::printf("%s\n", line.c_str());
        return kExitOk;
    }
    return Scan(session, options);
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int read = cmdline::ReadArguments("isisscan", argc, argv, &options, ParseOptions, Usage());
    if (read >= 0) return read;
    SetConsoleCtrlHandler(OnConsoleBreak, TRUE);
    g_probe = options.probe;
    if (options.answerBoxes) StartBoxAnswerer();
    OpenInfoLog(GetModuleHandleA(nullptr));
    const int result = Run(options);
    CloseInfoLog();
    return result;
}
