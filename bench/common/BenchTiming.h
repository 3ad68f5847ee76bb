// How the benchmarks time their work and print their tables: the runs
// BENCH_REPEAT asks for, this thread's processor time (the figures stay those
// of the work while other programs share the machine's cores) or the wall
// clock, the fastest of the runs, the vector path the work runs on (the one
// the i686 DLLs take on this processor, or the host's widest), and the head
// of a Markdown table.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "VectorLevel.h"

namespace benchtools {

// BENCH_REPEAT runs, 5 when it is not set or not a positive number.
inline int Repeat() {
    const char* text = std::getenv("BENCH_REPEAT");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 5;
}

// This thread's processor time, ms.
inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The wall clock, ms: for work that waits on other programs.
inline double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The fastest of `repeat` runs of `work`, ms by `clock`.
template <typename Work>
double FastestMs(int repeat, Work&& work, double (*clock)() = ThreadMs) {
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const double start = clock();
        work();
        best = std::min(best, clock() - start);
    }
    return best;
}

// The same with `prepare` before each run, outside the clock (a fresh copy
// of a page that the work changes).
template <typename Prepare, typename Work>
double FastestPreparedMs(int repeat, Prepare&& prepare, Work&& work, double (*clock)() = ThreadMs) {
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        prepare();
        const double start = clock();
        work();
        best = std::min(best, clock() - start);
    }
    return best;
}

// The vector path the i686 DLLs take on this processor: the widest it
// offers up to AVX2 (their widest). The pixel cores are built here from the
// same sources with the same run-time choice.
inline orv::vectors::Level DllPath() {
    const orv::vectors::Level offered = orv::vectors::Offered();
    return offered < orv::vectors::Level::Avx2 ? offered : orv::vectors::Level::Avx2;
}
// The widest path of this build: the DLL's own where the cores are built as
// the DLLs are (no AVX-512 there).
inline orv::vectors::Level WidestPath() { return orv::vectors::Offered(); }

// Which build this program times: the goals are judged on the cores built
// as the DLLs are (scripts/bench.sh: GCC of mingw's version, their flags and
// vector paths); the clang build is beside it for comparison.
inline std::string BuildNote() {
#if defined(ORV_DLL_PATHS_ONLY) && defined(__GNUC__) && !defined(__clang__)
    return "built as the DLLs (GCC " + std::to_string(__GNUC__) + " -O2)";
#elif defined(__clang__)
    return "clang " + std::to_string(__clang_major__) + " build (not the DLLs' compiler)";
#else
    return "not the DLLs' build";
#endif
}

// Runs `work` with the vector path held at `path`.
template <typename Work>
auto OnPath(orv::vectors::Level path, Work&& work) {
    const orv::vectors::ScopedLimit hold(path);
    return work();
}

// "built as the DLLs (GCC 12 -O2); the DLL's path on this processor: AVX2"
// for a table's title, and "the host's widest: AVX-512" where this build has
// a wider one.
inline std::string PathsNote() {
    std::string note = BuildNote() + "; the DLL's path on this processor: " + orv::vectors::Name(DllPath());
    if (WidestPath() != DllPath()) note += std::string(", the host's widest: ") + orv::vectors::Name(WidestPath());
    return note;
}

// "| a | b |" and its rule line.
inline void TableHead(const std::vector<const char*>& columns) {
    std::printf("|");
    for (const char* c : columns) std::printf(" %s |", c);
    std::printf("\n|");
    for (size_t i = 0; i < columns.size(); ++i) std::printf("---|");
    std::printf("\n");
}
inline void TableHead(std::initializer_list<const char*> columns) { TableHead(std::vector<const char*>(columns)); }

}  // namespace benchtools
