// robinscan: scans one page through the older low-level driver interface
// (robin.dll) and writes it as an uncompressed TIFF.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PageTone.h"
#include "ScanRequest.h"
#include "TiffWriter.h"
#include "orv/RobinRecords.h"

using namespace robinscan;

namespace {

enum Exit { kExitOk = 0, kExitUsage = 1, kExitNoDriver = 2, kExitNoUnit = 3, kExitBusy = 4, kExitFailed = 5,
            kExitWriteFailed = 6 };

constexpr const char* kInstalledRobin = "C:\\Program Files\\Norvi Electronics\\PLT470\\robin.dll";
// The last read asks for what is left: 3508 lines are 54 reads of 64 and one of 52.
constexpr uint32_t kLinesPerRead = 64;         // lines asked of each ReadScan
constexpr uint32_t kProgressFromLines = 1000;  // pages this long show a progress line
constexpr uint32_t kProgressStepPercent = 10;  // one progress line per step

// Status bytes of GetScannerStatus that callers tell apart.
constexpr int kStatusNoDevice1 = 1;
constexpr int kStatusNoDevice2 = 155;
constexpr int kStatusNotFound = 129;          // the driver's search found no unit
constexpr int kStatusLockTimeout = 150;       // the driver's lock stayed taken
// The status comes back as one byte, so a code of 2000 would arrive as 208.
constexpr int kStatusLockTimeoutLow = 2000 & 0xFF;
constexpr int kStatusLockSwitch = 179;

// The entry points of one loaded robin.dll. None may be called until Load has returned true, and
// none after the module is freed, which main does: the struct has no destructor.
struct Robin {
    HMODULE module = nullptr;
    orv::robin::NoArgFn InitializeDriver = nullptr, InitializeScanner = nullptr, TerminateDriver = nullptr;
    orv::robin::GetScannerAbilityExFn GetScannerAbilityEx = nullptr;
    orv::robin::ScanParameterFn SetScanParameter = nullptr;
    orv::robin::OneArgFn FindScannerEx = nullptr, StartScanEx = nullptr, StopScanEx = nullptr;
    orv::robin::ReadScanFn ReadScan = nullptr;
    orv::robin::GetScannerStatusFn GetScannerStatus = nullptr;

    // Fn is deduced from the member passed in, so each pointer gets its own signature; the export
    // name is not checked against it, and a wrong pairing would compile.
    template <typename Fn>
    bool Bind(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        if (!fn) std::fprintf(stderr, "robinscan: robin.dll lacks %s\n", name);
        return fn != nullptr;
    }

    bool Load(const std::string& path) {
        module = LoadLibraryA(path.c_str());
        if (!module) {
            std::fprintf(stderr, "robinscan: cannot load %s (error %lu)\n", path.c_str(), GetLastError());
            return false;
        }
        // The chain stops at the first missing export, so one name at most is reported and the
        // members after it stay null.
        return Bind(InitializeDriver, "InitializeDriver") && Bind(InitializeScanner, "InitializeScanner") &&
               Bind(TerminateDriver, "TerminateDriver") && Bind(GetScannerAbilityEx, "GetScannerAbilityEx") &&
               Bind(SetScanParameter, "SetScanParameter") && Bind(FindScannerEx, "FindScannerEx") &&
               Bind(StartScanEx, "StartScanEx") && Bind(StopScanEx, "StopScanEx") && Bind(ReadScan, "ReadScan") &&
               Bind(GetScannerStatus, "GetScannerStatus");
    }

    // Status starts at 0, so a call that writes nothing reads as 0, which Fail reports as a plain
    // failure.
    int Status() {
        uint8_t status = 0;
        GetScannerStatus(&status);
        return status;
    }
};

// Says what went wrong in words the user can act on.
int Fail(Robin& robin, const char* step) {
    // Asked once, before anything else, so that the exit code and the message rest on the same
    // value. Callers come here straight after the failed step, while the status still belongs to
    // it.
    const int status = robin.Status();
    switch (status) {
    case kStatusNoDevice1:
    case kStatusNoDevice2:
    case kStatusNotFound:
        std::fprintf(stderr, "robinscan: %s: no PLT-470 unit is connected (status %d)\n", step, status);
        return kExitNoUnit;
    case kStatusLockTimeout:
    case kStatusLockTimeoutLow:
        std::fprintf(stderr, "robinscan: %s: the unit is busy: another program is using it (status %d)\n", step,
                     status);
        return kExitBusy;
    case kStatusLockSwitch:
        std::fprintf(stderr, "robinscan: %s: the unit's transport lock is on (status %d)\n", step, status);
        return kExitFailed;
    default:
        std::fprintf(stderr, "robinscan: %s failed (status %d)\n", step, status);
        return kExitFailed;
    }
}

// Reads every line of the started scan into `page`.
bool ReadPage(Robin& robin, const LineFormat& format, bool quiet, std::vector<uint8_t>& page) {
    // Sized for the whole page up front, as each read writes straight into its place: A4 colour at
    // 300 dpi is 7440 x 3508 = 26,099,520 bytes.
    page.assign(size_t(format.bytesPerLine) * format.lines, 0);
    const bool progress = !quiet && format.lines >= kProgressFromLines;
    uint32_t shown = 0;  // per cent last shown
    uint8_t status = 0;
    for (uint32_t line = 0; line < format.lines;) {
        const uint32_t lines = std::min(kLinesPerRead, format.lines - line);
        if (!robin.ReadScan(&status, page.data() + size_t(line) * format.bytesPerLine, lines * format.bytesPerLine))
            return false;
        line += lines;
        // Lines come from a 16-bit length at no more than 1200 dpi, so the product stays far below
        // the 32-bit limit.
        const uint32_t percent = line * 100 / format.lines;
        if (progress && percent >= shown + kProgressStepPercent) {
            shown = percent / kProgressStepPercent * kProgressStepPercent;
            std::fprintf(stderr, "robinscan: %u of %u lines (%u%%)\n", line, format.lines, percent);
        }
    }
    return true;
}

// Whether the output file can be written, leaving things as they were.
bool OutputWritable(const std::string& path) {
    // OPEN_EXISTING neither creates nor truncates, so an existing page keeps its contents if the
    // scan fails later.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    // Only a missing file is worth a trial creation; a missing folder, a denied access or a file
    // held open by another program ends here.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    // CREATE_NEW cannot touch a file that has appeared since the first try, and the flag removes
    // the trial file when its handle is closed.
    file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Takes the unit from search to written file and returns the exit code. Load must have succeeded;
// TerminateDriver is left to the caller on every path.
int Scan(Robin& robin, const ScanRequest& request) {
    // The result is not looked at here: the InitializeDriver call below decides whether the run
    // goes on.
    robin.FindScannerEx(0);
    if (!robin.InitializeDriver()) return Fail(robin, "finding the unit");
    if (!robin.InitializeScanner()) return Fail(robin, "initialising the unit");
    orv::ScannerAbility ability{};
    // The ability record only feeds this message, so a failure to get it does not stop the scan.
    if (robin.GetScannerAbilityEx(&ability) && !request.quiet) {
        // The precisions bound each read, so the fields need no closing zero; Identity holds a
        // 12-character part followed by one of 20.
        std::printf("robinscan: %.12s %.20s firmware %.8s, serial %.24s\n", ability.Identity,
                    ability.Identity + 12, ability.Revision, ability.SerialNumber);
    }

    orv::ScanParameter parameter = BuildScanParameter(request);
    const LineFormat format = LineFormatOf(parameter);
    // A small area can round down to nothing: a width of 100 at 75 dpi is 6 pixels, less than one
    // byte of lineart, and becomes 0. It is refused before the driver is given the parameters.
    if (format.pixels == 0 || format.lines == 0) {
        std::fprintf(stderr, "robinscan: the area holds no whole line at %u dpi\n", request.resolution);
        return kExitUsage;
    }
    if (!robin.SetScanParameter(&parameter)) return Fail(robin, "setting the scan parameters");

    if (!request.quiet)
        std::printf("robinscan: scanning %u x %u pixels at %u dpi\n", format.pixels, format.lines,
                    request.resolution);
    std::vector<uint8_t> page;
    const bool started = robin.StartScanEx(0);
    // ReadPage runs only after a successful start; otherwise the page stays empty and the code
    // below reports the start as the failed step.
    const bool read = started && ReadPage(robin, format, request.quiet, page);
    int failed = kExitOk;
    // The status is fetched before StopScanEx, which could replace it with its own.
    if (!read) failed = Fail(robin, started ? "reading the page" : "starting the scan");
    // A started scan, failed or not, keeps the driver's lock until it is stopped.
    if (!robin.StopScanEx(0) && failed == kExitOk) failed = Fail(robin, "ending the scan");
    if (failed != kExitOk) return failed;
    // --raw skips both steps, so the file gets the lines in the order and at the levels ReadPage
    // stored them.
    if (!request.raw) {
        if (!TurnUpright(format, page)) {
            std::fprintf(stderr, "robinscan: the page does not hold its %u lines of %u bytes\n", format.lines,
                         format.bytesPerLine);
            return kExitFailed;
        }
        ApplyDefaultTone(request.mode, page);
    }

    isisscan::PageFormat tiff;
    tiff.width = format.pixels;
    tiff.length = format.lines;
    tiff.xdpi = tiff.ydpi = request.resolution;
    // The same table that set the driver's mode describes the file, so the two cannot disagree
    // about the samples.
    tiff.bitsPerSample = FormatOf(request.mode).bitsPerSample;
    tiff.samplesPerPixel = FormatOf(request.mode).samplesPerPixel;
    tiff.photometric = FormatOf(request.mode).photometric;
    std::string error;
    if (!isisscan::WriteTiff(request.output, tiff, page, &error)) {
        std::fprintf(stderr, "robinscan: cannot write %s: %s\n", request.output.c_str(), error.c_str());
        return kExitWriteFailed;
    }
    if (!request.quiet) std::printf("robinscan: wrote %s\n", request.output.c_str());
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    ScanRequest request;
    std::string error;
    if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), request, error)) {
        std::fprintf(stderr, "robinscan: %s\n%s", error.c_str(), Usage());
        return kExitUsage;
    }
    // Help comes after parsing, so a wrong option elsewhere on the line still gives the usage
    // error, but before the output file or the driver is touched.
    if (request.help) {
        std::fputs(Usage(), stdout);
        return kExitOk;
    }
    // A page that could not be written is found out before the unit scans.
    if (!OutputWritable(request.output)) {
        std::fprintf(stderr, "robinscan: cannot write %s (error %lu)\n", request.output.c_str(),
                     static_cast<unsigned long>(GetLastError()));
        return kExitWriteFailed;
    }
    Robin robin;
    if (!robin.Load(request.robinPath.empty() ? kInstalledRobin : request.robinPath)) return kExitNoDriver;
    const int result = Scan(robin, request);
    // Reached after a failed scan as well. It must come before FreeLibrary, since the function
    // lives in the module.
    robin.TerminateDriver();
    FreeLibrary(robin.module);
    return result;
}
