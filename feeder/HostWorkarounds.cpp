// Two host drivers need their window settings adjusted before a batch; each
// workaround recognises its drivers by the module names loaded in the process
// and leaves the host's current window as it found it.
#include <windows.h>

#include "FeederLog.h"
#include "Hopper.h"

namespace orv::feeder {
using namespace isis;

namespace {
constexpr uint16_t TAG_WINDOW = 1690;
constexpr uint16_t TAG_WINDOW_COUNT_FRONT = 1708;
constexpr uint16_t TAG_WINDOW_COUNT_BACK = 1707;
constexpr uint16_t TAG_XRESOLUTION = 282;
constexpr uint16_t TAG_YRESOLUTION = 283;
constexpr uint16_t TAG_IMAGEWIDTH = 256;
constexpr uint16_t TAG_IMAGELENGTH = 257;
constexpr uint16_t TAG_DETECTPAGETYPE = 5792;
constexpr uint16_t TAG_SAMPLESPERPIXEL = 277;
constexpr uint16_t TAG_BITSPERSAMPLE = 258;
constexpr uint16_t TAG_SCANTYPE = 1300;
constexpr int32_t kLargeInches = 35;

bool Loaded(const char* module) { return GetModuleHandleA(module) != nullptr; }

// Whole inches from a pixel count and a resolution's numerator. The fraction is dropped, so at 300
// a length of 10800 gives 36 and passes kLargeInches, while 10799 gives 35 and does not. A zero
// numerator yields 1, which avoids the division and stays under the limit.
int32_t Quotient(int32_t value, int32_t numerator) { return numerator == 0 ? 1 : value / numerator; }

// Every window of one side at the x-resolution of its first window.
bool AlignResolutions(CFeederDriver* feeder, uint16_t countTag, int32_t sign) {
    int32_t count = 0;
    feeder->GetLong(countTag, &count);
    // A side whose count already reads above 1 is left as it is.
    if (count > 1) return false;
    // The sign picks the side: 1 walks windows 1, 2, 3 and -1 walks -1, -2, -3. The tag calls that
    // follow act on the window selected here, so the selection has to come first.
    feeder->SetLong(TAG_WINDOW, 1 * sign);
    int32_t reference[2] = {300, 1};
    feeder->GetRational(TAG_XRESOLUTION, reference);
    int32_t limit = 0;
    feeder->DrvSend(PIX_CHOICE_GET_LONG, MakeTagArg(countTag, kChoiceHigh), Ptr(&limit));
    if (limit <= 1) return false;
    // The loop makes driver calls for each window, so an oversized limit is logged and cut rather
    // than refused.
    if (limit > kMaxWindowLimit) {
        LogError("window limit %d capped at %d", limit, kMaxWindowLimit);
        limit = kMaxWindowLimit;
    }
    bool changed = false;
    for (int32_t i = 2; i <= limit; ++i) {
        feeder->SetLong(TAG_WINDOW, i * sign);
        int32_t x[2] = {300, 1};
        feeder->GetRational(TAG_XRESOLUTION, x);
        if (x[0] != reference[0]) {
            feeder->SetRational(TAG_XRESOLUTION, reference);
            changed = true;
        }
    }
    // TAG_WINDOW still points at the last window visited; the caller has to put it back.
    return changed;
}
}  // namespace

void CounterMeasureForPellamDriver(CFeederDriver* feeder) {
    if (!Loaded("KS7356V.pxn")) return;
    LogTrace("CounterMeasureForPellamDriver() start");
    int32_t window = 0;
    feeder->GetLong(TAG_WINDOW, &window);
    int32_t width = 64, length = 64;
    int32_t x[2] = {300, 1}, y[2] = {300, 1};
    feeder->GetLong(TAG_IMAGEWIDTH, &width);
    feeder->GetLong(TAG_IMAGELENGTH, &length);
    feeder->GetRational(TAG_XRESOLUTION, x);
    feeder->GetRational(TAG_YRESOLUTION, y);
    if (Quotient(width, x[0]) > kLargeInches || Quotient(length, y[0]) > kLargeInches) {
        // Both sides run before the results are combined; calling them inside the || would skip
        // the back side whenever the front one changed.
        const bool front = AlignResolutions(feeder, TAG_WINDOW_COUNT_FRONT, 1);
        const bool back = AlignResolutions(feeder, TAG_WINDOW_COUNT_BACK, -1);
        if (front || back) LogTrace("Changed!!!!!");
    }
    LogTrace("CounterMeasureForPellamDriver() end");
    feeder->SetLong(TAG_WINDOW, window);
}

void CounterMeasureForPellamDriver2(CFeederDriver* feeder) {
    if (!Loaded("KS7356V.pxn") && !Loaded("KS6247V.pxn")) return;
    LogTrace("CounterMeasureForPellamDriver2() start");
    int32_t window = 0;
    feeder->GetLong(TAG_WINDOW, &window);
    // The page type setting is read from window 1, whichever window the host had selected.
    feeder->SetLong(TAG_WINDOW, 1);
    int32_t detect = 0;
    feeder->GetLong(TAG_DETECTPAGETYPE, &detect);
    if (detect == 1) {
        LogTrace("TAG_DETECTPAGETYPE is ON");
        struct Window {
            int32_t window, spp, bps;
        };
        // Selects the window first, because the three settings after it go to the selected window.
        auto set = [feeder](const Window& w) {
            feeder->SetLong(TAG_WINDOW, w.window);
            feeder->SetLong(TAG_SAMPLESPERPIXEL, w.spp);
            feeder->SetLong(TAG_BITSPERSAMPLE, w.bps);
            feeder->SetLong(TAG_DETECTPAGETYPE, 1);
        };
        set({2, 1, 1});
        // Starts at 3 so that a driver that stores nothing does not take the duplex branch, which
        // needs 4.
        int32_t type = 3;
        feeder->GetLong(TAG_SCANTYPE, &type);
        if (type == 4) {
            LogTrace("Duplex scanning");
            set({-1, 3, 8});
            set({-2, 1, 1});
        }
    } else {
        LogTrace("TAG_DETECTPAGETYPE is OFF");
    }
    LogTrace("CounterMeasureForPellamDriver2() end");
    feeder->SetLong(TAG_WINDOW, window);
}

}  // namespace orv::feeder
