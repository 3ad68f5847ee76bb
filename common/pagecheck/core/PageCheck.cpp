#include "PageCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PageDesign.h"

namespace pagecheck {

namespace {

// How far a delivered level lies from what the design allows for `designed`.
int levelError(int designed, int delivered)
{
    if (designed >= kDarkLimit)
        return std::abs(delivered - designed);
    return delivered > kDarkLimit ? delivered - kDarkLimit : 0;
}

// How far a straightened page may lie from where the window put it, in inches.
constexpr long kDeskewReachInches = 4;

// 1-bit pages: a designed point is ink below this luma, paper above the other;
// between them the threshold's own choice.
constexpr int kSurelyDark = 100, kSurelyLight = 160;

std::string place(const char* what, std::uint32_t x, std::uint32_t y)
{
    return std::string(what) + " at page pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

class Checker {
public:
    Checker(const Page& page, const Request& request)
        : page_(page), request_(request), design_(request.rear, request.sheet)
    {
        const bool across = request.turn == 90 || request.turn == 270;
        windowWidth_ = across ? page.length : page.width;
        windowLength_ = across ? page.width : page.length;
    }

    Verdict run()
    {
        if (!checkHeader())
            return verdict_;
        if (request_.deskew) {
            if (!findPage())
                return verdict_;
            alignByMarks();
        }
        checkGrid();
        checkMarks();
        return verdict_;
    }

private:
    void fault(const std::string& text)
    {
        verdict_.right = false;
        if (verdict_.faults.size() < 12)
            verdict_.faults.push_back(text);
    }

    bool checkHeader()
    {
        const Mode mode = request_.mode;
        const unsigned samples = mode == Mode::Colour ? 3 : 1, bits = mode == Mode::BlackWhite ? 1 : 8;
        if (page_.samples != samples || page_.bits != bits)
            fault("the page has " + std::to_string(page_.samples) + " sample(s) of " + std::to_string(page_.bits)
                  + " bit(s), not " + std::to_string(samples) + " of " + std::to_string(bits));
        const bool photometricFits = mode == Mode::Colour ? page_.photometric == 2
                                                          : page_.photometric == 0 || page_.photometric == 1;
        if (!photometricFits)
            fault("photometric interpretation " + std::to_string(page_.photometric) + " does not fit the page");
        const std::uint32_t width = request_.turn % 180 ? request_.length : request_.width;
        const std::uint32_t length = request_.turn % 180 ? request_.width : request_.length;
        if (!request_.deskew && (page_.width != width || page_.length != length))
            fault("the page is " + std::to_string(page_.width) + " x " + std::to_string(page_.length) + ", not "
                  + std::to_string(width) + " x " + std::to_string(length));
        const double xdpi = request_.turn % 180 ? request_.yResolution : request_.xResolution;
        const double ydpi = request_.turn % 180 ? request_.xResolution : request_.yResolution;
        if (std::fabs(page_.xResolution - xdpi) > 0.5 || std::fabs(page_.yResolution - ydpi) > 0.5) {
            char text[120];
            std::snprintf(text, sizeof text, "resolution %g x %g dpi, not %g x %g", page_.xResolution,
                          page_.yResolution, xdpi, ydpi);
            fault(text);
        }
        const std::size_t line = (std::size_t(page_.width) * page_.samples * page_.bits + 7) / 8;
        if (!verdict_.right)
            return false;
        if (page_.pixels.size() < line * page_.length || page_.width == 0 || page_.length == 0) {
            fault("the page's pixels are cut short");
            return false;
        }
        lineBytes_ = line;
        return true;
    }

    // Page pixel of window pixel (wx, wy).
    void toPage(std::uint32_t wx, std::uint32_t wy, std::uint32_t& x, std::uint32_t& y) const
    {
        switch (request_.turn) {
        case 90:
            x = windowLength_ - 1 - wy;
            y = wx;
            break;
        case 180:
            x = windowWidth_ - 1 - wx;
            y = windowLength_ - 1 - wy;
            break;
        case 270:
            x = wy;
            y = windowWidth_ - 1 - wx;
            break;
        default:
            x = wx;
            y = wy;
        }
    }

    // Display level of a page pixel's channel (1-bit: 0 ink, 255 paper).
    int level(std::uint32_t x, std::uint32_t y, int channel) const
    {
        const std::uint8_t* line = page_.pixels.data() + std::size_t(y) * lineBytes_;
        int value;
        if (page_.bits == 1)
            value = (line[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        else
            value = line[std::size_t(x) * page_.samples + channel];
        return page_.photometric == 0 ? 255 - value : value;
    }
    int windowLevel(std::uint32_t wx, std::uint32_t wy, int channel) const
    {
        std::uint32_t x, y;
        toPage(wx, wy, x, y);
        return level(x, y, channel);
    }
    int windowLuma(std::uint32_t wx, std::uint32_t wy) const
    {
        if (page_.samples == 1)
            return windowLevel(wx, wy, 0);
        return displayLumaOf(Colour{windowLevel(wx, wy, 0), windowLevel(wx, wy, 1), windowLevel(wx, wy, 2)});
    }

    // Where window pixel wx / line wy was sampled, in 1/1200 inch.
    double glassX(double wx) const { return request_.left + std::floor(wx * 1200 / request_.xResolution) + offsetX_; }
    double glassY(double wy) const { return request_.top + std::floor(wy * 1200 / request_.yResolution) + offsetY_; }
    // The first window pixel / line sampled at or after a glass place.
    long pixelAtX(double gx) const
    {
        return long(std::ceil((gx - request_.left - offsetX_) * request_.xResolution / 1200));
    }
    long pixelAtY(double gy) const { return long(std::ceil((gy - request_.top - offsetY_) * request_.yResolution / 1200)); }

    // The one level the design holds for a point, for this page's kind.
    int designedMono(const Colour& c) const { return request_.mode == Mode::Gray ? grayOf(c) : displayLumaOf(c); }

    // A straightened page: where its paper lies, found as the shift of the
    // design that the most points of the page agree with (points of the
    // paper whose surroundings are one colour, their luma within 30), first
    // in steps of 1/20 inch with every fourth point, then pixel by pixel,
    // up to kDeskewReachInches each way.
    bool findPage()
    {
        struct Sample {
            double x, y;
            int luma;
        };
        std::vector<Sample> samples;
        for (double y = 400; y < PageDesign::kPaperLength - 200; y += 160)
            for (double x = 400; x < PageDesign::kPaperWidth - 200; x += 160) {
                const Point p = design_.at(x, y);
                if (p.region == Region::InkOrPaper || !settled(p, x, y, 12, 12))
                    continue;
                samples.push_back({x, y, displayLumaOf(p.colour)});
            }
        const double stepX = 1200.0 / request_.xResolution, stepY = 1200.0 / request_.yResolution;
        auto agreement = [&](long dx, long dy, std::size_t every) {
            int agree = 0;
            for (std::size_t i = 0; i < samples.size(); i += every) {
                const Sample& s = samples[i];
                const long wx = long(std::floor((s.x - request_.left) / stepX)) + dx;
                const long wy = long(std::floor((s.y - request_.top) / stepY)) + dy;
                if (wx < 0 || wy < 0 || wx >= long(windowWidth_) || wy >= long(windowLength_))
                    continue;
                agree += std::abs(windowLuma(std::uint32_t(wx), std::uint32_t(wy)) - s.luma) <= 30;
            }
            return agree;
        };
        const long reachX = kDeskewReachInches * long(request_.xResolution);
        const long reachY = kDeskewReachInches * long(request_.yResolution);
        const long coarseX = std::max(1L, long(request_.xResolution) / 20);
        const long coarseY = std::max(1L, long(request_.yResolution) / 20);
        long bestX = 0, bestY = 0;
        int best = -1;
        for (long dy = -reachY; dy <= reachY; dy += coarseY)
            for (long dx = -reachX; dx <= reachX; dx += coarseX)
                if (const int a = agreement(dx, dy, 4); a > best) {
                    best = a;
                    bestX = dx;
                    bestY = dy;
                }
        best = -1;
        const long aroundX = bestX, aroundY = bestY;
        for (long dy = aroundY - coarseY; dy <= aroundY + coarseY; ++dy)
            for (long dx = aroundX - coarseX; dx <= aroundX + coarseX; ++dx)
                if (const int a = agreement(dx, dy, 1); a > best) {
                    best = a;
                    bestX = dx;
                    bestY = dy;
                }
        if (best * 4 < int(samples.size()) * 3) {
            fault("no shift of the design fits the straightened page (" + std::to_string(best) + " of "
                  + std::to_string(samples.size()) + " points)");
            return false;
        }
        // Window pixel w now shows design point glass(w - shift).
        offsetX_ = -bestX * stepX;
        offsetY_ = -bestY * stepY;
        return true;
    }

    // Every grid point whose surroundings the design holds to one colour.
    void checkGrid()
    {
        const std::uint32_t stepX = std::max(1u, request_.xResolution / 30);
        const std::uint32_t stepY = std::max(1u, request_.yResolution / 30);
        const int reach = std::max(request_.deskew ? kDeskewPositionTolerance + 3 : 2, page_.lossy ? kJpegReach : 2);
        const double reachX = std::max(2.0, reach * 1200.0 / request_.xResolution);
        const double reachY = std::max(2.0, reach * 1200.0 / request_.yResolution);
        std::size_t grid = 0;
        bool reported[8] = {};
        for (std::uint32_t wy = stepY / 2; wy < windowLength_; wy += stepY) {
            for (std::uint32_t wx = stepX / 2; wx < windowWidth_; wx += stepX) {
                ++grid;
                const double gx = glassX(wx), gy = glassY(wy);
                const Point centre = design_.at(gx, gy);
                if (!settled(centre, gx, gy, reachX, reachY))
                    continue;
                if (request_.deskew && (centre.region == Region::Lid || gx < 400 || gy < 400))
                    continue;  // the turned paper's corners left the glass; the fill is the deskew's
                if (page_.lossy && centre.region == Region::InkOrPaper)
                    continue;
                const int error = pointError(centre, wx, wy);
                if (error < 0)
                    continue;
                ++verdict_.pointsChecked;
                verdict_.levelError = std::max(verdict_.levelError, error);
                const int tolerance = (centre.region == Region::Block ? kColourBlockTolerance : kLevelTolerance)
                                      + (page_.lossy ? kJpegAllowance : 0);
                if (error > tolerance) {
                    ++verdict_.pointsWrong;
                    const int kind = int(centre.region);
                    if (!reported[kind]) {
                        reported[kind] = true;
                        std::uint32_t x, y;
                        toPage(wx, wy, x, y);
                        fault(place(regionName(centre.region), x, y) + ": designed " + colourText(centre.colour)
                              + ", delivered " + deliveredText(wx, wy));
                    }
                }
            }
        }
        if (verdict_.pointsWrong > 0)
            fault(std::to_string(verdict_.pointsWrong) + " of " + std::to_string(verdict_.pointsChecked)
                  + " points off their designed levels by more than the tolerance");
        if (verdict_.pointsChecked * 4 < grid)
            fault("only " + std::to_string(verdict_.pointsChecked) + " of " + std::to_string(grid)
                  + " grid points could be checked");
    }

    bool settled(const Point& centre, double gx, double gy, double reachX, double reachY) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Point p = design_.at(gx + dx * reachX, gy + dy * reachY);
                if (p.region != centre.region || std::abs(p.colour.r - centre.colour.r) > 2
                    || std::abs(p.colour.g - centre.colour.g) > 2 || std::abs(p.colour.b - centre.colour.b) > 2)
                    return false;
            }
        return true;
    }

    // How far a point lies from what the design allows (-1: the design
    // leaves it open).
    int pointError(const Point& p, std::uint32_t wx, std::uint32_t wy) const
    {
        if (request_.mode == Mode::BlackWhite) {
            if (p.region == Region::InkOrPaper)
                return -1;
            const int display = displayLumaOf(p.colour), gray = grayOf(p.colour);
            const bool dark = std::max(display, gray) < kSurelyDark, light = std::min(display, gray) > kSurelyLight;
            if (!dark && !light)
                return -1;
            const int delivered = windowLevel(wx, wy, 0);
            return (delivered == 0) == dark ? 0 : 255;
        }
        auto error = [&](const Colour& c) {
            if (request_.mode == Mode::Gray)
                return levelError(grayOf(c), windowLevel(wx, wy, 0));
            return std::max({levelError(c.r, windowLevel(wx, wy, 0)), levelError(c.g, windowLevel(wx, wy, 1)),
                             levelError(c.b, windowLevel(wx, wy, 2))});
        };
        if (p.region == Region::InkOrPaper)
            return std::min(error(kInk), error(kPaper));
        return error(p.colour);
    }

    static const char* regionName(Region region)
    {
        static const char* const names[] = {"lid", "paper", "ink", "ramp", "colour block", "text or barcode", "sheet mark"};
        return names[int(region)];
    }
    std::string colourText(const Colour& c) const
    {
        if (request_.mode == Mode::Gray)
            return std::to_string(grayOf(c));
        if (request_.mode == Mode::BlackWhite)
            return displayLumaOf(c) < 128 ? "ink" : "paper";
        return std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b);
    }
    std::string deliveredText(std::uint32_t wx, std::uint32_t wy) const
    {
        if (request_.mode == Mode::BlackWhite)
            return windowLevel(wx, wy, 0) ? "paper" : "ink";
        if (page_.samples == 1)
            return std::to_string(windowLevel(wx, wy, 0));
        return std::to_string(windowLevel(wx, wy, 0)) + "/" + std::to_string(windowLevel(wx, wy, 1)) + "/"
               + std::to_string(windowLevel(wx, wy, 2));
    }

    // A mark: an edge the design has along one row (across) or column,
    // looked for from `from` to `to` (1/1200 inch).
    struct Mark {
        const char* what;
        bool across;
        double at, from, to;
    };

    std::vector<Mark> marks() const
    {
        std::vector<Mark> marks = {
            {"the paper's right edge", true, 4900, 9300, 10800},
            {"the paper's right edge", true, 12500, 9300, 10800},
            {"the paper's bottom edge", false, 600, 12000, 13800},
            {"the paper's bottom edge", false, 9600, 12000, 13800},
            {"the block's left frame", true, 3000, 1000, 2600},
            {"the block's top frame", false, 4800, 1000, 2200},
            {"the block's bottom frame", false, 4800, 4000, 5000},
            {"the first text line's left edge", true, 5460, 600, 1500},
            {"the sixth text line's left edge", true, 6960, 600, 1500},
            {"the last text line's left edge", true, 8760, 600, 1500},
            {"the first text line's top", false, 1260, 5100, 5500},
            {"the last text line's top", false, 1260, 8550, 8800},
            {"the ramp's top", false, 1260, 9100, 9600},
            {"the ramp's left edge", true, 9660, 600, 1500},
            {"the barcode's left edge", true, 10800, 600, 1500},
            {"the barcode's top", false, 1204, 10000, 10400},
        };
        if (request_.deskew)  // what lay beyond the paper's scanned part is the straightening's fill
            marks.erase(marks.begin(), marks.begin() + 4);
        if (request_.sheet > 0) {
            marks.push_back({"the first sheet mark's left edge", true, 180, 40, 300});
            marks.push_back({"the first sheet mark's top", false, 180, 40, 300});
        }
        return marks;
    }

    // Where a mark lies in the design and on the page, in window pixels.
    struct Found {
        bool inWindow = false, missing = false;
        long designed = 0, delivered = 0;
        std::uint32_t x = 0, y = 0;  // page pixel of the designed edge
    };

    Found findMark(const Mark& mark) const
    {
        Found found;
        const long size = long(mark.across ? windowWidth_ : windowLength_);
        const long lines = long(mark.across ? windowLength_ : windowWidth_);
        // The line sampled at or just before the mark's place: a thin feature
        // (the barcode's first bar) lies under it.
        const long line = (mark.across ? pixelAtY(mark.at + 1) : pixelAtX(mark.at + 1)) - 1;
        if (line < 0 || line >= lines)
            return found;
        const long from = std::max(0L, mark.across ? pixelAtX(mark.from) : pixelAtY(mark.from));
        const long to = std::min(size, mark.across ? pixelAtX(mark.to) : pixelAtY(mark.to));
        if (to - from < 4)
            return found;
        auto designAt = [&](long i) {
            return mark.across ? design_.at(glassX(double(i)), glassY(double(line)))
                               : design_.at(glassX(double(line)), glassY(double(i)));
        };
        // The design's edge: the first pixel whose level differs by more than
        // 60 from the one before; the delivered edge: where the page first
        // crosses the middle of the two.
        int before = designedMono(designAt(from).colour);
        long designed = -1;
        int after = before;
        for (long i = from + 1; i < to; ++i) {
            const int here = designedMono(designAt(i).colour);
            if (std::abs(here - before) > 60) {
                designed = i;
                after = here;
                break;
            }
            before = here;
        }
        if (designed < 0 || designed + 2 >= to || designed - 2 <= from)
            return found;  // the window holds no such edge
        found.inWindow = true;
        found.designed = designed;
        const std::uint32_t wx = std::uint32_t(mark.across ? designed : line);
        const std::uint32_t wy = std::uint32_t(mark.across ? line : designed);
        toPage(wx, wy, found.x, found.y);
        const int middle = (before + after) / 2;
        const bool falling = after < before;
        for (long i = from; i < to; ++i) {
            const int luma = mark.across ? windowLuma(std::uint32_t(i), std::uint32_t(line))
                                         : windowLuma(std::uint32_t(line), std::uint32_t(i));
            if (falling ? luma < middle : luma > middle) {
                found.delivered = i;
                return found;
            }
        }
        found.missing = true;
        found.delivered = designed + (to - from);
        return found;
    }

    // A straightened page found by the design's shift may still lie a few
    // pixels off as a whole: the marks' middle difference each way moves it.
    void alignByMarks()
    {
        std::vector<long> across, down;
        for (const Mark& mark : marks()) {
            const Found f = findMark(mark);
            if (f.inWindow && !f.missing)
                (mark.across ? across : down).push_back(f.delivered - f.designed);
        }
        auto middle = [](std::vector<long>& v) {
            std::sort(v.begin(), v.end());
            return v.size() < 2 ? 0L : v[v.size() / 2];
        };
        offsetX_ -= middle(across) * 1200.0 / request_.xResolution;
        offsetY_ -= middle(down) * 1200.0 / request_.yResolution;
    }

    void checkMarks()
    {
        const double tolerance = request_.deskew ? kDeskewPositionTolerance : kPositionTolerance;
        for (const Mark& mark : marks()) {
            const Found f = findMark(mark);
            if (!f.inWindow)
                continue;
            ++verdict_.marksChecked;
            const double resolution = mark.across ? request_.xResolution : request_.yResolution;
            const double error = std::fabs(double(f.delivered - f.designed)) * 300 / resolution;
            verdict_.positionError = std::max(verdict_.positionError, error);
            if (f.missing) {
                fault(place(mark.what, f.x, f.y) + " is missing");
            } else if (error > tolerance) {
                char text[80];
                std::snprintf(text, sizeof text, " lies %+ld pixel(s) off", f.delivered - f.designed);
                fault(place(mark.what, f.x, f.y) + text);
            }
        }
    }

    const Page& page_;
    const Request& request_;
    PageDesign design_;
    std::uint32_t windowWidth_ = 0, windowLength_ = 0;
    std::size_t lineBytes_ = 0;
    double offsetX_ = 0, offsetY_ = 0;
    Verdict verdict_;
};

}  // namespace

std::string Verdict::summary() const
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s: largest level error %d, largest position error %.1f px at 300 dpi (%zu points, %zu marks)",
                  right ? "right" : "WRONG", levelError, positionError, pointsChecked, marksChecked);
    std::string out = text;
    for (const std::string& f : faults)
        out += "\n  " + f;
    return out;
}

Verdict checkPage(const Page& page, const Request& request)
{
    return Checker(page, request).run();
}

}  // namespace pagecheck
