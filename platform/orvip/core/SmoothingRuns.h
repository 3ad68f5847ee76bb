// Background smoothing's pixel work on runs of a line over which every
// channel's rule holds still (see SmoothingCells): byte compares and
// saturating adds, 16 or 32 pixels at a time (SSE2, AVX2 picked at run
// time). Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::ipcore {

// One channel's rule over a run: samples low..low + span take part, and a
// pixel whose every sample takes part has each moved by up - down, held
// within 0..255 (one of up and down is 0).
struct SampleMove {
    uint8_t low = 0;
    uint8_t span = 0;
    uint8_t up = 0;
    uint8_t down = 0;
};

// Pixels first..end - 1 of a line.
struct EvenRun {
    int32_t first = 0;
    int32_t end = 0;
    SampleMove move[3];  // per channel; gray uses the first
};

// Applies the runs (in order, apart) to one line of `width` pixels of `spp`
// samples (1 or 3), touching no byte past the line's last sample.
void EvenRuns(uint8_t* line, int32_t width, int32_t spp, const EvenRun* runs, size_t count);

}  // namespace orv::ipcore
