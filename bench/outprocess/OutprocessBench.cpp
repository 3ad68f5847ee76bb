// How fast a page crosses the pipes between Retouch.dll's out-of-process
// client and sparrow, under Wine: the 300 dpi colour letter page (2544 x 3300,
// 25,185,600 bytes) as request 16 sends it (header and lines) and as
// request 15 sends it back (bands of 100 mm), each over a real named pipe
// from one thread to another with the protocol's own writers and readers;
// and OutprocessExecute of the installed Retouch.dll with sparrow.exe
// against the same library's in-process execute, on a gray page whose
// pipeline passes it through. A transfer's figures are the fastest and the
// median of 7 runs (wall clock: the other thread's waits count; the fastest
// is the one least disturbed by other work on the machine's cores), a call's
// the median of 5; the tables are Markdown. Goal: request 15 at 100 MB/s or
// more in the fastest run (exit 1 when missed). `make bench` runs it
// (run.sh here).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EnumImage.h"
#include "OutprocessPipe.h"
#include "PipeProtocol.h"
#include "RetouchDoubles.h"
#include "orv/OrvRetouch.h"

using namespace orv;
using namespace orv::toolpipe;

namespace {

constexpr int32_t kWidth = 2544, kLength = 3300, kSync = kWidth * 3;
constexpr int kRuns = 5;          // calls of Retouch.dll
constexpr int kTransferRuns = 7;  // pages across a pipe
constexpr const char* kProduct = "C:\\Program Files\\Norvi Electronics\\PLT470\\";

void Quiet(const char*, ...) {}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct PageSink final : ResultSink {
    uint8_t* jpeg_buffer(const PipeImageHeader&) override { return nullptr; }
    uint8_t* band_buffer(const PipeImageHeader& h, int32_t lines) override {
        uint8_t* at = page->data() + used;
        used += size_t(lines) * size_t(h.sync);
        return at;
    }
    std::vector<uint8_t>* page = nullptr;
    size_t used = 0;
};

struct Arg {
    DWORD id;
    int mode;  // 0 request 16, 1 request 15, kPlain
    std::vector<uint8_t>* out;
    int32_t result;
};

// The peer: the page in plain 1 MiB writes and reads, no protocol.
constexpr int kPlain = 2;

DWORD WINAPI ReadPage(LPVOID p) {
    Arg& a = *static_cast<Arg*>(p);
    CPipeStream client(Quiet);
    for (int i = 0; i < 100 && client.open(a.id) != 0; ++i) Sleep(10);
    PipeImageHeader h;
    if (a.mode == kPlain) {
        a.result = ReadBytes(client, a.out->data(), a.out->size());
    } else if (a.mode == 1) {
        PageSink sink;
        sink.page = a.out;
        a.result = ReadResultImage(client, sink, &h);
    } else {
        a.result = ReadHeader(client, &h, HeaderUse::Lines);
        if (a.result == 0) a.result = ReadBytes(client, a.out->data(), HeaderLineBytes(h));
    }
    return 0;
}

// One page across a pipe: the writer on this thread, the reader on another.
double Transfer(int mode, const std::vector<uint8_t>& page) {
    static DWORD id = 0x7100;  // a name of its own per run
    ++id;
    CPipeStream server(Quiet);
    if (server.create(id, false) != 0) return -1;
    std::vector<uint8_t> received(page.size());
    Arg arg{id, mode, &received, -1};
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    HANDLE thread = CreateThread(nullptr, 0, ReadPage, &arg, 0, nullptr);
    server.connect();
    GatherWriter out(server);
    const PipeImageHeader h = MakeHeader(kWidth, kLength, 3, 8, 300, 300, kSync);
    if (mode == kPlain) {
        for (size_t at = 0; at < page.size(); at += kTransferBytes)
            server.write(page.data() + at, std::min(kTransferBytes, page.size() - at));
    } else if (mode == 1) {
        WriteRawBands(out, h, page.data());
    } else {
        // As the client sends a page of one image: the header, then its lines.
        out.put(&h, sizeof h);
        out.put(page.data(), page.size());
        out.flush();
    }
    WaitForSingleObject(thread, INFINITE);
    QueryPerformanceCounter(&t1);
    CloseHandle(thread);
    if (arg.result != 0 || received != page) return -1;
    return Seconds(t0, t1);
}

constexpr double kGoalMBps = 100;  // request 15, 10^6 bytes a second

// The rate of request 15 in its fastest run, MB/s (0 when a transfer failed).
double PipeFigures() {
    std::vector<uint8_t> page(size_t(kSync) * kLength);
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 2654435761u >> 24);
    const char* names[] = {"request 16 (source image: header, lines)", "request 15 (result: raw bands of 100 mm)",
                           "peer: the page in plain 1 MiB writes"};
    printf("outprocess: the 300 dpi colour letter page (%d x %d, %zu bytes) over a named pipe from one thread to "
           "another, under Wine, %d runs\n\n",
           kWidth, kLength, page.size(), kTransferRuns);
    printf("| transfer | fastest | MB/s | median | MB/s | bytes as sent |\n|---|---|---|---|---|---|\n");
    double request15 = 0;
    for (int mode : {0, 1, kPlain}) {
        std::vector<double> times;
        for (int r = 0; r < kTransferRuns; ++r) times.push_back(Transfer(mode, page));
        const bool failed = *std::min_element(times.begin(), times.end()) < 0;
        const double fastest = *std::min_element(times.begin(), times.end()), median = Median(times);
        const double rate = failed ? 0.0 : page.size() / fastest / 1e6;
        if (mode == 1) request15 = rate;
        printf("| %s | %.3f s | %.1f | %.3f s | %.1f | %s |\n", names[mode], fastest, rate, median,
               failed ? 0.0 : page.size() / median / 1e6, failed ? "NO" : "yes");
    }
    return request15;
}

void ExecuteFigures() {
    HMODULE retouch = LoadLibraryA((std::string(kProduct) + "Retouch.dll").c_str());
    auto create = reinterpret_cast<CreateRetouchFn>(reinterpret_cast<void*>(GetProcAddress(retouch, "CreateRetouch")));
    auto outprocess =
        reinterpret_cast<OutprocessExecuteFn>(reinterpret_cast<void*>(GetProcAddress(retouch, "OutprocessExecute")));
    if (!create || !outprocess) {
        printf("\nRetouch.dll not installed: no OutprocessExecute figures\n");
        return;
    }
    // A gray letter page at 300 dpi: no step of the default settings changes it.
    constexpr int32_t w = 2544, l = 3300;
    retouchtest::ScriptedAlmanac info;
    for (auto& side : info.sides) side.width = w, side.length = l, side.spp = 1, side.bps = side.bpp = 8;
    std::vector<double> inTimes, outTimes;
    for (int r = 0; r < kRuns; ++r) {
        retouchtest::MemoryStore store;
        auto* page = new retouchtest::CountedImage("page", 8, w, l);
        std::memset(page->get_data(), 180, size_t(w) * l);
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        IOrvRetouch* ip = nullptr;
        create(&ip);
        ip->Init(&info);
        IOrvImage* in = page;
        IOrvImage* out = nullptr;
        const int code = ip->execute(&in, &out, &store);
        ip->UnInit();
        ip->Release();
        QueryPerformanceCounter(&t1);
        if (out) out->Release();
        inTimes.push_back(code == 0 ? Seconds(t0, t1) : -1);

        auto* list = new CEnumImage;
        auto* again = new retouchtest::CountedImage("page", 8, w, l);
        std::memset(again->get_data(), 180, size_t(w) * l);
        list->add(again);
        IOrvEnumImage* source = list;
        IOrvEnumImage* result = nullptr;
        retouchtest::MemoryStore store2;
        QueryPerformanceCounter(&t0);
        const int code2 = outprocess(&source, &result, &info, &store2);
        QueryPerformanceCounter(&t1);
        if (result) result->Release();
        outTimes.push_back(code2 == 0 ? Seconds(t0, t1) : -1);
    }
    const double a = Median(inTimes), b = Median(outTimes);
    printf("\nRetouch.dll on a gray letter page at 300 dpi (%d x %d) that its default settings pass through, median "
           "of %d runs\n\n",
           w, l, kRuns);
    printf("| call | time | beyond the in-process call |\n|---|---|---|\n");
    printf("| execute, in process | %.3f s | |\n", a);
    printf("| OutprocessExecute with sparrow.exe | %.3f s | +%.3f s |\n", b, b - a);
}

}  // namespace

int main() {
    const double request15 = PipeFigures();
    ExecuteFigures();
    const bool met = request15 >= kGoalMBps;
    printf("\nGoal (request 15 at %.0f MB/s or more, fastest run): %.1f MB/s, %s\n", kGoalMBps, request15,
           met ? "met" : "NOT met");
    return met ? 0 : 1;
}
