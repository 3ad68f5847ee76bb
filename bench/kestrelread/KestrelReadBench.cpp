// Bytes per second delivered by kestrel's scan reading into the caller's
// buffer (64 lines a ReadScan), a letter page each at 300 dpi colour, 600 dpi
// gray and 200 dpi gray (scanned at 300 dpi and reduced), measured from
// StartScan to StopScan end to end: the installed kestrel.dll against the
// simulated unit behind the relay driver, as the driver's tests run it.
// The driver's own line work is measured natively by bench/kestrellines.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "SimulatedUnitFixture.h"
#include "orv/LldRecords.h"

namespace {

constexpr const char* kKestrel = "C:\\Program Files\\Norvi Electronics\\PLT470\\kestrel.dll";
// Sets both the buffer size and the bytes asked of each ReadScan, except the last call of a page,
// which may be shorter.
constexpr uint32_t kLinesPerCall = 64;

using Fn0 = int(__stdcall*)();
using Fn1 = int(__stdcall*)(void*);
using ReadScanFn = int(__stdcall*)(uint32_t, uint8_t*, uint32_t);

// Size of the delivered image in pixels and lines at its own dpi, not at the unit's. Pixels times
// bitsPerPixel must be a multiple of 8, since TimeScan takes a line as whole bytes.
struct Page {
    const char* name;
    uint8_t mode, bitsPerPixel;
    uint16_t dpi, pixels, lines;
};

const Page kPages[] = {
    {"300 dpi colour", 4, 24, 300, 2544, 3300},
    {"600 dpi gray", 2, 8, 600, 5096, 6600},
    {"200 dpi gray", 2, 8, 200, 1696, 2200},
};

// Width and Length are the page size in 1/300 inch whatever the resolution: 5096 pixels at 600 dpi
// give 2548, and 1696 at 200 dpi give 2544. Multiplying before dividing keeps the fraction, and
// the product is an int, so it does not overflow 16 bits.
orv::LldScanParameter ParameterOf(const Page& page) {
    orv::LldScanParameter p{};
    p.PixelNum = page.pixels;
    p.LineNum = page.lines;
    p.Width = static_cast<uint16_t>(page.pixels * 300 / page.dpi);
    p.Length = static_cast<uint16_t>(page.lines * 300 / page.dpi);
    p.ScanMode = page.mode;
    p.BitsPerPixel = page.bitsPerPixel;
    p.XRes = p.YRes = page.dpi;
    return p;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// MBps counts a megabyte as 1e6 bytes and divides by seconds, so it is for a Timing that TimeScan
// has filled in.
struct Timing {
    bool ok = false;
    uint64_t bytes = 0;
    double seconds = 0, inReadScan = 0;
    double MBps() const { return bytes / seconds / 1e6; }
};

// One started page read to its end, timed from StartScan to StopScan.
Timing TimeScan(const Page& page, const std::function<int()>& start,
                const std::function<int(uint8_t*, uint32_t)>& read, const std::function<int()>& stop) {
    Timing t;
    // A 2544 pixel colour line is 7632 bytes, so its buffer of 64 lines holds 488448.
    const uint32_t bytesPerLine = uint32_t(page.pixels) * page.bitsPerPixel / 8;
    std::vector<uint8_t> buffer(size_t(kLinesPerCall) * bytesPerLine);
    LARGE_INTEGER begin, end, callStart, callEnd;
    QueryPerformanceCounter(&begin);
    bool ok = start() != 0;
    // The line count need not divide by 64: 3300 lines take 51 full calls and one of 36. A failed
    // start or read ends the loop.
    for (uint32_t line = 0; ok && line < page.lines; line += kLinesPerCall) {
        const uint32_t n = page.lines - line < kLinesPerCall ? page.lines - line : kLinesPerCall;
        QueryPerformanceCounter(&callStart);
        ok = read(buffer.data(), n * bytesPerLine) != 0;
        QueryPerformanceCounter(&callEnd);
        t.inReadScan += Seconds(callStart, callEnd);
        // Counts the bytes asked for, even when the call failed, so the sum means something only
        // when ok is set.
        t.bytes += uint64_t(n) * bytesPerLine;
    }
    // stop() stands on the left of && so that it runs even after a failed start or read; the other
    // way round it would be skipped.
    ok = stop() != 0 && ok;
    QueryPerformanceCounter(&end);
    t.seconds = Seconds(begin, end);
    t.ok = ok;
    return t;
}

}  // namespace

// Returns 1 when the setup fails, otherwise the number of pages that failed.
int main() {
    plt470sim::SimulatedUnitFixture sim;
    plt470sim::UnitConfig config;
    config.deviceNumber = 7;
    // The unit has to be up before the DLL is initialised, because the driver looks for it then.
    if (!sim.start(config)) {
        std::fprintf(stderr, "simulated unit: %s\n", sim.error().c_str());
        return 1;
    }
    HMODULE kestrel = LoadLibraryA(kKestrel);
    if (!kestrel) {
        std::fprintf(stderr, "cannot load %s (%lu)\n", kKestrel, GetLastError());
        return 1;
    }
    // Going through void* lets one lambda serve all three function types; each cast must match the
    // export's own arguments and __stdcall.
    auto fn = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(kestrel, name)); };
    auto InitializeDriver = reinterpret_cast<Fn0>(fn("InitializeDriver"));
    auto InitializeScanner = reinterpret_cast<Fn0>(fn("InitializeScanner"));
    auto GetScannerAbilityEx = reinterpret_cast<Fn1>(fn("GetScannerAbilityEx"));
    auto SetScanParameter = reinterpret_cast<Fn1>(fn("SetScanParameter"));
    auto StartScan = reinterpret_cast<Fn0>(fn("StartScan"));
    auto ReadScan = reinterpret_cast<ReadScanFn>(fn("ReadScan"));
    auto StopScan = reinterpret_cast<Fn0>(fn("StopScan"));
    orv::LldScannerAbility ability{};
    // The || chain keeps the calls in this order and stops at the first that returns 0.
    if (!InitializeDriver() || !InitializeScanner() || !GetScannerAbilityEx(&ability)) {
        std::fprintf(stderr, "the driver does not reach the unit\n");
        return 1;
    }

    int failures = 0;
    for (const Page& page : kPages) {
        orv::LldScanParameter p = ParameterOf(page);
        if (!SetScanParameter(&p)) {
            std::fprintf(stderr, "%s: SetScanParameter failed\n", page.name);
            ++failures;
            // A failed page is counted and skipped, so the remaining pages are still measured.
            continue;
        }
        // The lambda pins ReadScan's first argument to 0 and leaves TimeScan to supply the buffer
        // and byte count.
        const Timing endToEnd = TimeScan(
            page, StartScan, [&](uint8_t* buffer, uint32_t bytes) { return ReadScan(0, buffer, bytes); }, StopScan);
        if (!endToEnd.ok) {
            std::fprintf(stderr, "%s: the scan failed\n", page.name);
            ++failures;
            continue;
        }
        std::printf("%-15s %10llu bytes: end to end %7.2f MB/s (%.2f s, %.2f s inside ReadScan)\n", page.name,
                    static_cast<unsigned long long>(endToEnd.bytes), endToEnd.MBps(), endToEnd.seconds,
                    endToEnd.inReadScan);
    }
    // The DLL is unloaded while the simulated unit is still running.
    FreeLibrary(kestrel);
    sim.stop();
    return failures;
}
