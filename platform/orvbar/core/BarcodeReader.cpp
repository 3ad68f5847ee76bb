#include "BarcodeReader.h"

#include <algorithm>

#include "BandLines.h"
#include "Decoders.h"
#include "LineHit.h"
#include "LineRuns.h"
#include "orv/OrvBarApi.h"

namespace orvbar {
namespace {

using namespace orv::bar;

constexpr int kLinesPerInch = 100;      // scan lines a symbol's height is sampled with
constexpr int kMinLines = 2;            // lines that must agree
constexpr double kLineGapInch = 0.25;   // lines of one symbol lie closer than this
constexpr double kQuietOverBar = 2.5;   // a symbol's first bar has a much wider space before it
constexpr int kMinBars = 13;            // the shortest symbol read (Code 128, one character)

struct Decoders {
    bool code39 = false, code128 = false, interleaved = false, ean13 = false, upcA = false, ean8 = false;
    SymbologyOptions code39Options, interleavedOptions;
    bool Any() const { return code39 || code128 || interleaved || ean13 || upcA || ean8; }
};

Decoders DecodersFor(const std::vector<TypeRequest>& types) {
    Decoders d;
    for (const TypeRequest& t : types) {
        switch (t.type) {
        case kTypeCode39: d.code39 = true; d.code39Options.bits |= t.options; break;
        case kTypeCode128: d.code128 = true; break;
        case kTypeInterleaved2of5: d.interleaved = true; d.interleavedOptions.bits |= t.options; break;
        case kTypeEan13: d.ean13 = true; break;
        case kTypeUpcA: d.upcA = true; break;
        case kTypeEan8: d.ean8 = true; break;
        default: break;  // no decoder: finds nothing
        }
    }
    return d;
}

struct TypedHit {
    int32_t type;
    std::string text;
    int begin, end;  // along the line, forward
};

// The type code a hit is reported under, 0 when it was not asked for.
int32_t TypeOf(const Decoders& d, LineHit& hit) {
    switch (hit.symbology) {
    case Symbology::Code39: return kTypeCode39;
    case Symbology::Code128: return kTypeCode128;
    case Symbology::Interleaved25: return kTypeInterleaved2of5;
    case Symbology::Ean8: return kTypeEan8;
    case Symbology::Ean13:
        if (d.upcA && hit.text[0] == '0') {
            hit.text.erase(0, 1);
            return kTypeUpcA;
        }
        return d.ean13 ? kTypeEan13 : 0;
    }
    return 0;
}

void ScanRuns(const LineRuns& runs, const Decoders& d, std::vector<TypedHit>& hits) {
    const int count = runs.Count();
    LineHit hit;
    for (int k = 1; k + 1 < count; k += 2) {
        if (runs.Width(k - 1) < kQuietOverBar * runs.Width(k)) continue;
        const bool read = (d.code128 && DecodeCode128(runs, k, {}, hit)) ||
                          (d.code39 && DecodeCode39(runs, k, d.code39Options, hit)) ||
                          (d.interleaved && DecodeInterleaved25(runs, k, d.interleavedOptions, hit)) ||
                          ((d.ean13 || d.upcA || d.ean8) && DecodeEan(runs, k, d.ean13 || d.upcA, d.ean8, hit));
        if (!read) continue;
        const int32_t type = TypeOf(d, hit);
        if (type != 0) {
            int begin = runs.Unmirror(hit.begin), end = runs.Unmirror(hit.end);
            if (begin > end) std::swap(begin, end);
            // Whole pixels, widened outwards.
            const int scale = runs.Scale();
            hits.push_back({type, hit.text, begin / scale, (end + scale - 1) / scale});
        }
        while (k + 2 < count && runs.Begin(k + 2) < hit.end) k += 2;
    }
}

// One scan line: the runs read both ways.
class LineScanner {
public:
    LineScanner(const BitImage& image, const ReadRequest& request, const Decoders& decoders)
        : m_image(image), m_request(request), m_decoders(decoders) {}

    void Scan(int line, std::vector<TypedHit>& hits) {
        const PixelRect& a = m_request.area;
        if (m_request.turned) m_forward.FromColumn(m_image, line, a.top, a.bottom);
        else m_forward.FromRow(m_image, line, a.left, a.right);
        ScanBothWays(hits);
    }

    // Band line `band` in every bend, unstraightened first; a band with too
    // few bars for the shortest symbol is left at that.
    void ScanBand(BandLines& bands, int band, std::vector<TypedHit>& hits) {
        for (int slant : {BandLines::kStraight, 0, 2}) {
            bands.Runs(band, slant, m_forward);
            if (m_forward.Count() / 2 < kMinBars) return;
            ScanBothWays(hits);
        }
    }

private:
    void ScanBothWays(std::vector<TypedHit>& hits) {
        ScanRuns(m_forward, m_decoders, hits);
        m_backward.ReverseFrom(m_forward);
        ScanRuns(m_backward, m_decoders, hits);
    }

    const BitImage& m_image;
    const ReadRequest& m_request;
    const Decoders& m_decoders;
    LineRuns m_forward, m_backward;
};

struct Group {
    int32_t type;
    std::string text;
    int firstLine, lastLine;
    int begin, end;          // along the lines, over all hits
    int lastBegin, lastEnd;  // the latest hit
    int lines;
};

bool Overlap(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

// A hit and its line: a pixel line, or a band line's middle.
struct PlacedHit {
    int line;
    TypedHit hit;
};

// Hits arrive in line order.
void AddHit(std::vector<Group>& groups, const PlacedHit& placed, int maxGap) {
    const TypedHit& hit = placed.hit;
    const int line = placed.line;
    for (Group& g : groups) {
        if (g.type == hit.type && g.text == hit.text && line - g.lastLine <= maxGap &&
            Overlap(g.lastBegin, g.lastEnd, hit.begin, hit.end)) {
            if (line != g.lastLine) ++g.lines;
            g.lastLine = line;
            g.lastBegin = hit.begin;
            g.lastEnd = hit.end;
            g.begin = std::min(g.begin, hit.begin);
            g.end = std::max(g.end, hit.end);
            return;
        }
    }
    groups.push_back({hit.type, hit.text, line, line, hit.begin, hit.end, hit.begin, hit.end, 1});
}

bool LineReads(LineScanner& scanner, int line, const Group& g) {
    std::vector<TypedHit> hits;
    scanner.Scan(line, hits);
    for (const TypedHit& h : hits)
        if (h.type == g.type && h.text == g.text && Overlap(g.begin, g.end, h.begin, h.end)) return true;
    return false;
}

}  // namespace

std::vector<FoundBarcode> ReadBarcodes(const BitImage& image, const ReadRequest& request) {
    std::vector<FoundBarcode> found;
    const Decoders decoders = DecodersFor(request.types);
    const PixelRect& a = request.area;
    if (request.maximum <= 0 || !decoders.Any() || a.Empty()) return found;

    // Lines run across the bars: rows for upright bars, columns for lying ones.
    const int resolution = request.turned ? image.xres : image.yres;
    const int step = std::max(1, resolution / kLinesPerInch);
    const int firstLine = request.turned ? a.left : a.top;
    const int endLine = request.turned ? a.right : a.bottom;
    const int maxGap = std::max(step, static_cast<int>(resolution * kLineGapInch));

    LineScanner scanner(image, request, decoders);
    std::vector<PlacedHit> placed;
    std::vector<TypedHit> hits;
    for (int line = firstLine + step / 2; line < endLine; line += step) {
        hits.clear();
        scanner.Scan(line, hits);
        for (TypedHit& h : hits) placed.push_back({line, std::move(h)});
    }
    BandLines bands(image, a, request.turned);
    for (int band = 0; band < bands.Count(); ++band) {
        hits.clear();
        scanner.ScanBand(bands, band, hits);
        // The band's middle: a band reads only where most of its lines cross
        // the bars, so its middle lies on them.
        for (TypedHit& h : hits) placed.push_back({bands.Middle(band), std::move(h)});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedHit& x, const PlacedHit& y) { return x.line < y.line; });
    std::vector<Group> groups;
    for (const PlacedHit& p : placed) AddHit(groups, p, maxGap);

    // The symbols' own lines first: where lines disagree, the text read on
    // more lines holds and the other is dropped.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) { return x.lines > y.lines; });
    std::vector<Group> kept;
    for (Group& g : groups) {
        if (g.lines < kMinLines) continue;
        bool clash = false;
        for (const Group& k : kept)
            if (Overlap(k.firstLine - step, k.lastLine + step, g.firstLine, g.lastLine + 1) &&
                Overlap(k.begin, k.end, g.begin, g.end))
                clash = true;
        if (clash) continue;
        // The bars reach on beyond the first and last sampled lines.
        for (int i = 1; i < step && g.firstLine - 1 >= firstLine && LineReads(scanner, g.firstLine - 1, g); ++i)
            --g.firstLine;
        for (int i = 1; i < step && g.lastLine + 1 < endLine && LineReads(scanner, g.lastLine + 1, g); ++i)
            ++g.lastLine;
        kept.push_back(g);
    }

    for (const Group& g : kept) {
        FoundBarcode f;
        f.type = g.type;
        f.text = g.text;
        if (request.turned) f.bars = {g.firstLine, g.begin, g.lastLine + 1, g.end};
        else f.bars = {g.begin, g.firstLine, g.end, g.lastLine + 1};
        found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(), [](const FoundBarcode& x, const FoundBarcode& y) {
        return x.bars.top != y.bars.top ? x.bars.top < y.bars.top : x.bars.left < y.bars.left;
    });
    if (static_cast<int>(found.size()) > request.maximum) found.resize(request.maximum);
    return found;
}

}  // namespace orvbar
