#include "PageCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PageDesign.h"
#include "PageScene.h"

namespace pagecheck {

namespace {

// 1-bit pages: a designed point is ink below this luma, paper above the other;
// between them the threshold's own choice.
constexpr int kSurelyDark = 100, kSurelyLight = 160;

// How far a level may lie from a designed one: kSensorLevels of the unit's
// sensor levels at the designed level (sensorStep display levels each) and
// the tone table's rounding; neutral levels at most kLevelTolerance; JPEG
// pages their allowance more.
int tolerance(Region region, int designed, bool lossy)
{
    int levels = int(std::ceil(kSensorLevels * sensorStep(designed) + 0.5));
    if (region != Region::Block)
        levels = std::min(levels, kLevelTolerance);
    if (lossy)
        levels += region == Region::Block ? kJpegColourAllowance : kJpegNeutralAllowance;
    return levels;
}

std::string place(const char* what, std::uint32_t x, std::uint32_t y)
{
    return std::string(what) + " at page pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A way the delivered page may lie against the one asked for.
enum class Lie { Asked, UpsideDown, MirroredAcross, MirroredDown };

class Checker {
public:
    Checker(const Page& page, const Request& request)
        : page_(page),
          request_(request),
          design_(request.rear, request.sheet),
          scene_(design_, request.left, request.top, request.width * 1200.0 / request.xResolution,
                 request.length * 1200.0 / request.yResolution, request.deskew, request.laidDegrees)
    {
        const bool across = request.turn == 90 || request.turn == 270;
        windowWidth_ = across ? page.length : page.width;
        windowLength_ = across ? page.width : page.length;
    }

    Verdict run()
    {
        if (!checkHeader() || !checkOrientation())
            return verdict_;
        checkGrid();
        checkRows();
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
        if (page_.width != width || page_.length != length)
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

    // Page pixel of window pixel (wx, wy): the asked turn, then the lie tried.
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
        if (lie_ == Lie::UpsideDown || lie_ == Lie::MirroredAcross)
            x = page_.width - 1 - x;
        if (lie_ == Lie::UpsideDown || lie_ == Lie::MirroredDown)
            y = page_.length - 1 - y;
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
    double glassX(double wx) const { return request_.left + std::floor(wx * 1200 / request_.xResolution); }
    double glassY(double wy) const { return request_.top + std::floor(wy * 1200 / request_.yResolution); }
    // The first window pixel / line sampled at or after a glass place.
    long pixelAtX(double gx) const { return long(std::ceil((gx - request_.left) * request_.xResolution / 1200)); }
    long pixelAtY(double gy) const { return long(std::ceil((gy - request_.top) * request_.yResolution / 1200)); }

    // The one level the design holds for a point, for this page's kind.
    int designedMono(const Colour& c) const { return request_.mode == Mode::Gray ? grayOf(c) : displayLumaOf(c); }

    // Whether the scene shows one colour within (reachX, reachY) of a point:
    // looked at every kAcross across and kDown down, finer than the design's
    // thinnest features (a barcode module 16 wide, the block's frame 36, a
    // text line 120 high).
    // Only the window's own pixels count: past its border the page has
    // none (the edge emphasis repeats the border's line). A straightened
    // page's border pixels take in what lies past them (the fill).
    static constexpr double kAcross = 8, kDown = 32;
    bool settled(const Point& centre, double gx, double gy, double reachX, double reachY) const
    {
        const int across = reachX > 0 ? std::max(2, int(std::ceil(2 * reachX / kAcross))) : 0;
        const int down = reachY > 0 ? std::max(2, int(std::ceil(2 * reachY / kDown))) : 0;
        auto inWindow = [&](double g, double first, double last) {
            return request_.deskew ? g : std::clamp(g, first, last);
        };
        const double left = glassX(0), right = glassX(windowWidth_ - 1.0);
        const double top = glassY(0), bottom = glassY(windowLength_ - 1.0);
        for (int j = 0; j <= down; ++j)
            for (int i = 0; i <= across; ++i) {
                const Point p = scene_.at(inWindow(across ? gx - reachX + 2 * reachX * i / across : gx, left, right),
                                          inWindow(down ? gy - reachY + 2 * reachY * j / down : gy, top, bottom));
                if (p.region != centre.region || std::abs(p.colour.r - centre.colour.r) > 2
                    || std::abs(p.colour.g - centre.colour.g) > 2 || std::abs(p.colour.b - centre.colour.b) > 2)
                    return false;
            }
        return true;
    }

    // A 1-bit page's designed point: surely ink, surely paper, or the threshold's own choice.
    enum class Sureness { Ink, Paper, Open };
    static Sureness surely(const Colour& c)
    {
        const int display = displayLumaOf(c), gray = grayOf(c);
        if (std::max(display, gray) < kSurelyDark)
            return Sureness::Ink;
        return std::min(display, gray) > kSurelyLight ? Sureness::Paper : Sureness::Open;
    }

    // The page the right way up: the points of a coarse grid whose luma lies
    // within 40 of the designed one, the page taken as asked, upside down and
    // mirrored either way. A page that fits another way nine times in ten,
    // and by a twentieth of the points better than as asked, lies that way.
    bool checkOrientation()
    {
        struct Sample {
            std::uint32_t wx, wy;
            int luma;
        };
        std::vector<Sample> samples;
        const std::uint32_t stepX = std::max(1u, windowWidth_ / 48), stepY = std::max(1u, windowLength_ / 64);
        const double reachX = 4 * 1200.0 / request_.xResolution, reachY = 4 * 1200.0 / request_.yResolution;
        for (std::uint32_t wy = stepY / 2; wy < windowLength_; wy += stepY)
            for (std::uint32_t wx = stepX / 2; wx < windowWidth_; wx += stepX) {
                const double gx = glassX(wx), gy = glassY(wy);
                const Point p = scene_.at(gx, gy);
                if (!settled(p, gx, gy, reachX, reachY))
                    continue;
                int luma = designedMono(p.colour);
                if (request_.mode == Mode::BlackWhite) {
                    const Sureness sure = surely(p.colour);
                    if (sure == Sureness::Open)
                        continue;
                    luma = sure == Sureness::Ink ? 0 : 255;
                }
                samples.push_back({wx, wy, luma});
            }
        auto agreeing = [&](Lie lie) {
            lie_ = lie;
            std::size_t agree = 0;
            for (const Sample& s : samples)
                agree += std::abs(windowLuma(s.wx, s.wy) - s.luma) <= 40;
            lie_ = Lie::Asked;
            return agree;
        };
        const std::size_t asked = agreeing(Lie::Asked);
        static const struct {
            Lie lie;
            const char* text;
        } others[] = {{Lie::UpsideDown, "the page is upside down (turned by 180 degrees against the page asked for)"},
                      {Lie::MirroredAcross, "the page is mirrored left to right"},
                      {Lie::MirroredDown, "the page is mirrored top to bottom"}};
        for (const auto& other : others) {
            const std::size_t agree = agreeing(other.lie);
            // Clearly more of the page fits another way round than the asked one.
            if (samples.size() >= 20 && agree > asked && agree * 10 >= samples.size() * 9
                && (agree - asked) * 20 >= samples.size()) {
                fault(other.text + (" (" + std::to_string(agree) + " of " + std::to_string(samples.size())
                                    + " points fit it, " + std::to_string(asked) + " the page asked for)"));
                return false;
            }
        }
        return true;
    }

    // On a page its road emphasised (Request::emphasis: p + L x (9p - sum)
    // / 16 over each pixel's 3 x 3, the window's border lines repeated) and
    // made of the unit's own samples, a pixel whose 3 x 3 holds only lid and
    // paper (the paper's edge against the lid) is what the emphasis makes of
    // their designed levels: the lid's line along the paper black, the
    // paper's line white.
    bool emphasised(std::uint32_t wx, std::uint32_t wy, Point& predicted) const
    {
        if (request_.emphasis <= 0 || page_.lossy || request_.deskew || resampled_)
            return false;
        int sum[3] = {};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const long x = std::clamp(long(wx) + dx, 0L, long(windowWidth_) - 1);
                const long y = std::clamp(long(wy) + dy, 0L, long(windowLength_) - 1);
                const Point p = scene_.at(glassX(double(x)), glassY(double(y)));
                if (p.region != Region::Lid && p.region != Region::Paper)
                    return false;
                if (dx == 0 && dy == 0)
                    predicted = p;
                sum[0] += p.colour.r;
                sum[1] += p.colour.g;
                sum[2] += p.colour.b;
            }
        auto emphasis = [&](int level, int around) {
            return std::clamp(level + request_.emphasis * (9 * level - around) / 16, 0, 255);
        };
        const Colour c = predicted.colour;
        predicted.colour = Colour{emphasis(c.r, sum[0]), emphasis(c.g, sum[1]), emphasis(c.b, sum[2])};
        return true;
    }

    // Every point of a grid (every 1/30 inch) whose surroundings the scene
    // holds to one colour, or whose level the edge emphasis predicts; and
    // along every line and every column, every 1/10 inch, where the design is
    // one flat level (lid, paper, ink, marks, fill; the ramp's and the
    // block's levels change from pixel to pixel and are judged on the grid),
    // so that a line or a column one pixel thin is seen wherever it lies.
    void checkGrid()
    {
        const std::uint32_t stepX = std::max(1u, request_.xResolution / 30);
        const std::uint32_t stepY = std::max(1u, request_.yResolution / 30);
        // Settled this far around: 2 pixels (the edge emphasis reaches 1), a
        // straightened or resampled page 3 (its resampling reaches 1 more),
        // JPEG pages kJpegReach.
        const int reach = page_.lossy ? kJpegReach : request_.deskew || resampled_ ? 3 : 2;
        const double reachX = std::max(2.0, reach * 1200.0 / request_.xResolution);
        const double reachY = std::max(2.0, reach * 1200.0 / request_.yResolution);
        std::size_t grid = 0, gridChecked = 0;
        bool reported[8] = {};
        auto look = [&](std::uint32_t wx, std::uint32_t wy, bool onGrid) {
            grid += onGrid;
            const double gx = glassX(wx), gy = glassY(wy);
            Point centre = scene_.at(gx, gy);
            if (!onGrid && (centre.region == Region::Ramp || centre.region == Region::Block))
                return;
            if (!settled(centre, gx, gy, reachX, reachY) && !emphasised(wx, wy, centre))
                return;
            const Judged judged = judge(centre, wx, wy);
            if (judged.error < 0)
                return;
            ++verdict_.pointsChecked;
            gridChecked += onGrid;
            verdict_.levelError = std::max(verdict_.levelError, judged.error);
            if (judged.excess > 0) {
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
        };
        // The lines and columns every 1/10 inch are among the grid's.
        const std::uint32_t alongX = 3 * stepX, alongY = 3 * stepY;
        for (std::uint32_t wy = 0; wy < windowLength_; ++wy) {
            const bool gridRow = wy % stepY == stepY / 2;
            if (wy % alongY == stepY / 2) {
                for (std::uint32_t wx = 0; wx < windowWidth_; ++wx)
                    look(wx, wy, wx % stepX == stepX / 2);
            } else {
                const std::uint32_t step = gridRow ? stepX : alongX;
                for (std::uint32_t wx = stepX / 2; wx < windowWidth_; wx += step)
                    look(wx, wy, gridRow);
            }
        }
        if (verdict_.pointsWrong > 0)
            fault(std::to_string(verdict_.pointsWrong) + " of " + std::to_string(verdict_.pointsChecked)
                  + " points off their designed levels by more than the tolerance");
        if (gridChecked * 4 < grid)
            fault("only " + std::to_string(gridChecked) + " of " + std::to_string(grid)
                  + " grid points could be checked");
    }

    // A point's largest difference from its designed levels (dark levels:
    // how far above the dark limit) and by how much the worst channel lies
    // beyond its tolerance; error -1: the design leaves the point open.
    struct Judged {
        int error = -1, excess = 0;
    };

    Judged judge(const Point& p, std::uint32_t wx, std::uint32_t wy) const
    {
        Judged judged;
        if (request_.mode == Mode::BlackWhite) {
            const Sureness sure = surely(p.colour);
            if (sure == Sureness::Open)
                return judged;
            const bool ink = windowLevel(wx, wy, 0) == 0;
            judged.error = judged.excess = ink == (sure == Sureness::Ink) ? 0 : 255;
            return judged;
        }
        const int darkLimit = kDarkLimit + (page_.lossy ? kJpegNeutralAllowance : 0);
        // The block: the mean of the point's 3 x 3 pixels (those on the
        // page), which the edge emphasis keeps (the grid's points lie 2
        // pixels clear of any edge of the design).
        const std::uint32_t around = p.region == Region::Block ? 1 : 0;
        const std::uint32_t x0 = wx - std::min(wx, around), x1 = std::min(windowWidth_ - 1, wx + around);
        const std::uint32_t y0 = wy - std::min(wy, around), y1 = std::min(windowLength_ - 1, wy + around);
        auto channel = [&](int designed, int c) {
            int sum = 0;
            for (std::uint32_t y = y0; y <= y1; ++y)
                for (std::uint32_t x = x0; x <= x1; ++x)
                    sum += windowLevel(x, y, c);
            const int n = int((x1 - x0 + 1) * (y1 - y0 + 1));
            const int delivered = (sum + n / 2) / n;
            // The sensor tells no level below kDarkLimit from black: any
            // level up to it is right there.
            const int error = designed < kDarkLimit && delivered <= darkLimit ? 0 : std::abs(delivered - designed);
            judged.error = std::max(judged.error, error);
            judged.excess = std::max(judged.excess, error - tolerance(p.region, designed, page_.lossy));
        };
        if (request_.mode == Mode::Gray) {
            channel(grayOf(p.colour), 0);
        } else {
            channel(p.colour.r, 0);
            channel(p.colour.g, 1);
            channel(p.colour.b, 2);
        }
        return judged;
    }

    static const char* regionName(Region region)
    {
        static const char* const names[] = {"lid", "paper", "ink", "ramp", "colour block", "sheet mark", "fill"};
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

    // Every text line along its middle and the barcode every 1/30 inch down,
    // pixel by pixel: each pixel clear of the design's edges by `clear` is
    // ink (luma below the middle) where the design has ink, paper where it
    // has paper. A word or bar wiped, moved or added shows here, however
    // little of the line the grid's points hit.
    void checkRows()
    {
        struct Row {
            const char* what;
            int index;
            double y;  // on the design, 1/1200 inch
        };
        std::vector<Row> rows;
        for (int line = 0; line < PageDesign::kTextLines; ++line)
            rows.push_back({"text line", line + 1,
                            PageDesign::kTextTop + line * PageDesign::kTextPitch + PageDesign::kTextHeight / 2.0});
        for (int y = PageDesign::kBarcodeTop + 20; y < PageDesign::kBarcodeBottom; y += 40)
            rows.push_back({"barcode row", (y - PageDesign::kBarcodeTop) / 40 + 1, double(y)});
        // An uncompressed page is sampled where the design says: half a pixel
        // clear of an edge is clear of it; but a run of one pixel, whose two
        // neighbours agree, the low-level driver's reads may smooth (the
        // older interface's road does). A resampled page's pixel is the mean
        // of the unit's pixels within about half a pixel of its place (up to
        // three quarters, where the image steps halve it once more), in
        // light: a quarter of paper in an ink pixel lifts it past the middle.
        // JPEG and straightened pages blur an edge over a pixel or two.
        const double pixel = 1200.0 / request_.xResolution;
        const bool blurred = page_.lossy || request_.deskew;
        const double clear = (blurred ? 2 : resampled_ ? 1 : 0.5) * pixel;
        std::size_t looked = 0, wrong = 0, wrongRows = 0;
        std::string first;
        for (const Row& row : rows) {
            const long wy = pixelAtY(row.y - scene_.shiftY());
            if (wy < 0 || wy >= long(windowLength_))
                continue;
            const double gy = glassY(double(wy));
            std::size_t wrongHere = 0;
            for (std::uint32_t wx = 0; wx < windowWidth_; ++wx) {
                const double gx = glassX(wx);
                const Point p = scene_.at(gx, gy);
                if (p.region != Region::Ink && p.region != Region::Paper)
                    continue;
                if (!settled(p, gx, gy, clear, 0))
                    continue;
                if (!blurred && scene_.at(glassX(wx - 1.0), gy).region != p.region
                    && scene_.at(glassX(wx + 1.0), gy).region != p.region)
                    continue;
                ++looked;
                const bool ink = windowLuma(wx, std::uint32_t(wy)) < 128;
                if (ink != (p.region == Region::Ink) && wrongHere++ == 0 && first.empty()) {
                    std::uint32_t x, y;
                    toPage(wx, std::uint32_t(wy), x, y);
                    first = place(row.what, x, y) + " (" + std::to_string(row.index) + "): designed "
                            + (ink ? "paper" : "ink");
                }
            }
            wrong += wrongHere;
            wrongRows += wrongHere > 0;
        }
        if (wrong > 0)
            fault(std::to_string(wrong) + " pixels in " + std::to_string(wrongRows)
                  + " rows through the text lines and the barcode are not the design's words and bars; the first: "
                  + first);
        verdict_.pointsChecked += looked;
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
        if (request_.sheet > 0) {
            marks.push_back({"the first sheet mark's left edge", true, 180, 40, 300});
            marks.push_back({"the first sheet mark's top", false, 180, 40, 300});
        }
        // On the window: where the scene shows the design's places.
        for (Mark& m : marks) {
            const double along = m.across ? scene_.shiftY() : scene_.shiftX();
            const double over = m.across ? scene_.shiftX() : scene_.shiftY();
            m.at -= along;
            m.from -= over;
            m.to -= over;
        }
        return marks;
    }

    // Where a mark lies in the design and on the page, in window pixels: the
    // first pixel that samples the design past the edge, and the first that
    // crosses the middle of the two levels (on a resampled page, whose
    // pixels mix the light of what they cover, the middle in light). A
    // straightened page was resampled, its edges lie between pixels: there
    // the design's edge between the samples around it, and the page's
    // crossing between the pixels around it.
    struct Found {
        bool inWindow = false, missing = false;
        double designed = 0, delivered = 0;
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
        auto glassAlong = [&](long i) { return mark.across ? glassX(double(i)) : glassY(double(i)); };
        auto sceneAt = [&](double along) {
            return mark.across ? scene_.at(along, glassY(double(line))) : scene_.at(glassX(double(line)), along);
        };
        // The design's edge: the first pixel whose level differs by more than
        // 60 from the one before, and where between the two it lies.
        int before = designedMono(sceneAt(glassAlong(from)).colour);
        long designed = -1;
        int after = before;
        for (long i = from + 1; i < to; ++i) {
            const int here = designedMono(sceneAt(glassAlong(i)).colour);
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
        double lastBefore = glassAlong(designed - 1), firstAfter = glassAlong(designed);
        const double step = firstAfter - lastBefore;
        while (firstAfter - lastBefore > 0.05) {
            const double middle = (lastBefore + firstAfter) / 2;
            (std::abs(designedMono(sceneAt(middle).colour) - before) > 60 ? firstAfter : lastBefore) = middle;
        }
        found.designed = request_.deskew ? double(designed - 1) + (firstAfter - glassAlong(designed - 1)) / step
                                         : double(designed);
        const std::uint32_t wx = std::uint32_t(mark.across ? designed : line);
        const std::uint32_t wy = std::uint32_t(mark.across ? line : designed);
        toPage(wx, wy, found.x, found.y);
        auto measure = [&](int luma) { return resampled_ ? lightOf(luma) : double(luma); };
        const double middle = (measure(before) + measure(after)) / 2;
        const bool falling = after < before;
        auto lumaAt = [&](long i) {
            return measure(mark.across ? windowLuma(std::uint32_t(i), std::uint32_t(line))
                                       : windowLuma(std::uint32_t(line), std::uint32_t(i)));
        };
        double previous = lumaAt(from);
        for (long i = from; i < to; ++i) {
            const double luma = lumaAt(i);
            if (falling ? luma < middle : luma > middle) {
                found.delivered = i == from || !request_.deskew
                                      ? double(i)
                                      : double(i - 1) + (previous - middle) / (previous - luma);
                return found;
            }
            previous = luma;
        }
        found.missing = true;
        found.delivered = double(designed + (to - from));
        return found;
    }

    void checkMarks()
    {
        for (const Mark& mark : marks()) {
            const Found f = findMark(mark);
            if (!f.inWindow)
                continue;
            ++verdict_.marksChecked;
            const double resolution = mark.across ? request_.xResolution : request_.yResolution;
            const double error = std::fabs(f.delivered - f.designed) * 300 / resolution;
            verdict_.positionError = std::max(verdict_.positionError, error);
            // A 1-bit page the driver resampled: the pixel an edge crosses is
            // cut to ink or paper by its level against the slice, not by
            // where in it the edge lies, so it may fall either side.
            const double allowed = request_.mode == Mode::BlackWhite && resampled_
                                       ? std::max(kPositionTolerance, 300 / resolution)
                                       : kPositionTolerance;
            if (f.missing) {
                fault(place(mark.what, f.x, f.y) + " is missing");
            } else if (error > allowed) {
                char text[80];
                std::snprintf(text, sizeof text, " lies %+.1f pixel(s) off", f.delivered - f.designed);  // page pixels
                fault(place(mark.what, f.x, f.y) + text);
            }
        }
    }

    const Page& page_;
    const Request& request_;
    PageDesign design_;
    PageScene scene_;
    std::uint32_t windowWidth_ = 0, windowLength_ = 0;
    std::size_t lineBytes_ = 0;
    bool resampled_ = resampledByTheDriver(request_);
    Lie lie_ = Lie::Asked;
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

bool resampledByTheDriver(const Request& request)
{
    auto native = [](std::uint32_t dpi) {
        return dpi == 75 || dpi == 150 || dpi == 300 || dpi == 600 || dpi == 1200 || dpi > 1200;
    };
    return request.sheet == 0 && (!native(request.xResolution) || !native(request.yResolution));
}

Request askedWindow(std::int32_t left, std::int32_t top, std::uint32_t width, std::uint32_t length, std::uint32_t dpi,
                    Mode mode)
{
    Request r;
    r.left = left;
    r.top = top;
    r.xResolution = r.yResolution = dpi;
    r.width = width;
    r.length = length;
    r.mode = mode;
    return r;
}

Verdict checkPage(const Page& page, const Request& request)
{
    return Checker(page, request).run();
}

}  // namespace pagecheck
