// Bytes per second from the unit through StartScan/ReadScan into the caller's
// buffer, for a letter page at 300 dpi colour and at 600 dpi gray. The unit
// runs in this process behind the relay driver, as in the driver's tests; the
// time of StartScan, every ReadScan and StopScan is measured here, and the
// share of it spent inside ReadScan (the driver's own copying, smoothing and
// waiting for the unit) is given too.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "LineFunctions.h"
#include "SimulatedUnitFixture.h"
#include "orv/LldRecords.h"

namespace {

constexpr const char* kKestrel = "C:\\Program Files\\Norvi Electronics\\PLT470\\kestrel.dll";
constexpr uint32_t kLinesPerCall = 64;

using Fn0 = int(__stdcall*)();
using Fn1 = int(__stdcall*)(void*);
using ReadScanFn = int(__stdcall*)(uint32_t, uint8_t*, uint32_t);

struct Page {
    const char* name;
    uint8_t mode, bitsPerPixel;
    uint16_t dpi, pixels, lines;
};

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// The driver's own work per delivered byte, without the unit: the copy out of
// a segment and the smoothing of the delivered lines, over a page.
double LineWorkBytesPerSecond(const Page& page) {
    const uint32_t bytesPerLine = uint32_t(page.pixels) * page.bitsPerPixel / 8;
    std::vector<uint8_t> segment(size_t(kLinesPerCall) * bytesPerLine), out(segment.size());
    for (size_t i = 0; i < segment.size(); ++i) segment[i] = static_cast<uint8_t>(i * 31 + i / 977);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (uint32_t line = 0; line < page.lines; line += kLinesPerCall) {
        std::memcpy(out.data(), segment.data(), out.size());
        kestrel::SmoothLines(out.data(), kLinesPerCall, bytesPerLine, page.mode);
    }
    QueryPerformanceCounter(&end);
    const uint64_t bytes = uint64_t((page.lines + kLinesPerCall - 1) / kLinesPerCall) * out.size();
    return bytes / Seconds(start, end);
}

}  // namespace

int main() {
    plt470sim::SimulatedUnitFixture sim;
    plt470sim::UnitConfig config;
    config.deviceNumber = 7;
    if (!sim.start(config)) {
        std::fprintf(stderr, "simulated unit: %s\n", sim.error().c_str());
        return 1;
    }
    HMODULE kestrel = LoadLibraryA(kKestrel);
    if (!kestrel) {
        std::fprintf(stderr, "cannot load %s (%lu)\n", kKestrel, GetLastError());
        return 1;
    }
    auto fn = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(kestrel, name)); };
    auto InitializeDriver = reinterpret_cast<Fn0>(fn("InitializeDriver"));
    auto InitializeScanner = reinterpret_cast<Fn0>(fn("InitializeScanner"));
    auto GetScannerAbilityEx = reinterpret_cast<Fn1>(fn("GetScannerAbilityEx"));
    auto SetScanParameter = reinterpret_cast<Fn1>(fn("SetScanParameter"));
    auto StartScan = reinterpret_cast<Fn0>(fn("StartScan"));
    auto ReadScan = reinterpret_cast<ReadScanFn>(fn("ReadScan"));
    auto StopScan = reinterpret_cast<Fn0>(fn("StopScan"));
    orv::LldScannerAbility ability{};
    if (!InitializeDriver() || !InitializeScanner() || !GetScannerAbilityEx(&ability)) {
        std::fprintf(stderr, "the driver does not reach the unit\n");
        return 1;
    }

    const Page pages[] = {{"300 dpi colour", 4, 24, 300, 2544, 3300}, {"600 dpi gray", 2, 8, 600, 5096, 6600}};
    int failures = 0;
    for (const Page& page : pages) {
        orv::LldScanParameter p{};
        p.PixelNum = page.pixels;
        p.LineNum = page.lines;
        p.Width = static_cast<uint16_t>(page.pixels * 300 / page.dpi);
        p.Length = static_cast<uint16_t>(page.lines * 300 / page.dpi);
        p.ScanMode = page.mode;
        p.BitsPerPixel = page.bitsPerPixel;
        p.XRes = p.YRes = page.dpi;
        const uint32_t bytesPerLine = uint32_t(page.pixels) * page.bitsPerPixel / 8;
        std::vector<uint8_t> buffer(size_t(kLinesPerCall) * bytesPerLine);
        if (!SetScanParameter(&p)) {
            std::fprintf(stderr, "%s: SetScanParameter failed\n", page.name);
            ++failures;
            continue;
        }
        LARGE_INTEGER start, end, callStart, callEnd;
        double inReadScan = 0;
        uint64_t bytes = 0;
        QueryPerformanceCounter(&start);
        bool ok = StartScan() != 0;
        for (uint32_t line = 0; ok && line < page.lines; line += kLinesPerCall) {
            const uint32_t n = page.lines - line < kLinesPerCall ? page.lines - line : kLinesPerCall;
            QueryPerformanceCounter(&callStart);
            ok = ReadScan(0, buffer.data(), n * bytesPerLine) != 0;
            QueryPerformanceCounter(&callEnd);
            inReadScan += Seconds(callStart, callEnd);
            bytes += uint64_t(n) * bytesPerLine;
        }
        ok = StopScan() && ok;
        QueryPerformanceCounter(&end);
        const double total = Seconds(start, end);
        if (!ok) {
            std::fprintf(stderr, "%s: the scan failed\n", page.name);
            ++failures;
            continue;
        }
        std::printf("%-15s %10llu bytes in %7.2f s: %7.2f MB/s (%.2f s inside ReadScan); "
                    "line work alone %7.2f MB/s\n",
                    page.name, static_cast<unsigned long long>(bytes), total, bytes / total / 1e6, inReadScan,
                    LineWorkBytesPerSecond(page) / 1e6);
    }
    FreeLibrary(kestrel);
    sim.stop();
    return failures;
}
