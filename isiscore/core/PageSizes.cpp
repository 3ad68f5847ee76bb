/*
 * Provides the flatbed page sizes in inches as packed fractions, together with the exact fraction
 * arithmetic needed to compare and convert them. Both size tables come from the same rows: each
 * side is reduced, packed into 32 bits with the denominator in the high half, and swapped for
 * rotated forms. The comparisons multiply crosswise in 64 bits instead of dividing, so no rounding
 * enters. A denominator of 0 counts as 1 in the arithmetic.
 */
#include "PageSizes.h"

#include <cstdlib>

namespace orv::core {

namespace {

constexpr int64_t kMeasuredDpi = 600;
constexpr int64_t kHalfMax = 0xFFFF;

// Works on absolute values, so the result is not negative; it is 0 just when both arguments are 0,
// which ReduceFraction rules out before it divides.
int64_t Gcd(int64_t a, int64_t b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

struct TableRow {
    const char* code;
    const char* displayName;
    // Must equal the code of another row exactly. The numbers of a rotated row are 0 and are not
    // used once its base is found.
    const char* base;  // a rotated form: the size whose sides it swaps
    int32_t aWidth, aLength;
    int32_t bWidth, bLength, bDenominator;
};

constexpr int32_t kTableADenominator = 300;
// Tenths of a millimetre in an inch: the A4 width of 2100 over 254 reduces to 1050/127 inch.
constexpr int32_t kMillimetreTenths = 254;
constexpr int32_t kInchTenths = 10;

// Pixels at 300 dpi rounded down (A), tenths of mm or of an inch (B).
const TableRow kRows[] = {
    {"A3", "A3 - 297 x 420 mm", nullptr, 3507, 4960, 2970, 4200, kMillimetreTenths},
    {"A4", "A4 - 210 x 297 mm", nullptr, 2480, 3507, 2100, 2970, kMillimetreTenths},
    {"A4R", "A4 (Rotated) - 297 x 210 mm", "A4", 0, 0, 0, 0, 0},
    {"A5", "A5 - 148 x 210 mm", nullptr, 1748, 2480, 1480, 2100, kMillimetreTenths},
    {"A5R", "A5 (Rotated) - 210 x 148 mm", "A5", 0, 0, 0, 0, 0},
    {"A6", "A6 - 105 x 148 mm", nullptr, 1240, 1748, 1050, 1480, kMillimetreTenths},
    {"A6R", "A6 (Rotated) - 148 x 105 mm", "A6", 0, 0, 0, 0, 0},
    {"B4", "B4 (JIS) - 257 x 364 mm", nullptr, 3035, 4299, 2570, 3640, kMillimetreTenths},
    {"B5", "B5 (JIS) - 182 x 257 mm", nullptr, 2149, 3035, 1820, 2570, kMillimetreTenths},
    {"B5R", "B5 (JIS) (Rotated) - 257 x 182 mm", "B5", 0, 0, 0, 0, 0},
    {"B6", "B6 (JIS) - 128 x 182 mm", nullptr, 1511, 2149, 1280, 1820, kMillimetreTenths},
    {"B6R", "B6 (JIS) (Rotated) - 182 x 128 mm", "B6", 0, 0, 0, 0, 0},
    {"DOUBLE LETTER", "Double Letter - 11 x 17 in", nullptr, 3300, 5100, 110, 170, kInchTenths},
    {"LEGAL", "Legal - 8.5 x 14 in", nullptr, 2550, 4200, 85, 140, kInchTenths},
    {"LETTER", "Letter - 8.5 x 11 in", nullptr, 2550, 3300, 85, 110, kInchTenths},
    {"LETTERR", "Letter (Rotated) - 11 x 8.5 in", "LETTER", 0, 0, 0, 0, 0},
};

// Reducing first gives equal lengths one packed form: 3300/300 from table A and 110/10 from table
// B both become 11/1.
int32_t PackReduced(int64_t numerator, int64_t denominator) {
    Fraction f = ReduceFraction(numerator, denominator);
    return PackFraction(f.numerator, f.denominator);
}

std::vector<FlatbedPageSize> BuildTable(bool tableB) {
    std::vector<FlatbedPageSize> table;
    for (const TableRow& row : kRows) {
        const TableRow* source = &row;
        if (row.base != nullptr) {
            for (const TableRow& other : kRows) {
                if (std::string(other.code) == row.base) source = &other;
            }
        }
        int32_t width = tableB ? PackReduced(source->bWidth, source->bDenominator)
                               : PackReduced(source->aWidth, kTableADenominator);
        int32_t length = tableB ? PackReduced(source->bLength, source->bDenominator)
                                : PackReduced(source->aLength, kTableADenominator);
        // Swapping after packing is enough because each side is a complete fraction. In table A,
        // A4R gets the width 1169/100 and the length 124/15.
        if (row.base != nullptr) std::swap(width, length);
        table.push_back({row.code, row.displayName, width, length});
    }
    return table;
}

}  // namespace

int64_t DenominatorOrOne(int64_t denominator) { return denominator == 0 ? 1 : denominator; }

// The result has a positive denominator and carries the sign in the numerator, so 6/-4 becomes
// -3/2. Zero becomes 0/1 whatever its denominator.
Fraction ReduceFraction(int64_t numerator, int64_t denominator) {
    denominator = DenominatorOrOne(denominator);
    if (numerator == 0) return {0, 1};
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    int64_t g = Gcd(numerator, denominator);
    return {numerator / g, denominator / g};
}

// 17/2 equals 2550/300 because 17 * 300 and 2550 * 2 are both 5100; neither side has to be reduced
// first.
bool RationalsEqual(int64_t a, int64_t b, int64_t c, int64_t d) {
    return a * DenominatorOrOne(d) == c * DenominatorOrOne(b);
}

// Each half keeps just its low 16 bits, so a larger number has to be reduced or scaled down by the
// caller. 17/2 packs to 0x00020011.
int32_t PackFraction(int64_t numerator, int64_t denominator) {
    return static_cast<int32_t>((static_cast<uint32_t>(denominator & 0xFFFF) << 16) |
                                static_cast<uint32_t>(numerator & 0xFFFF));
}

uint32_t PackedNumerator(int32_t packed) { return static_cast<uint32_t>(packed) & 0xFFFFu; }
// The cast to unsigned comes before the shift so that a denominator of 0x8000 or more is not
// sign-extended.
uint32_t PackedDenominator(int32_t packed) { return static_cast<uint32_t>(packed) >> 16; }

int32_t PackMeasuredSide(int32_t pixels) {
    int64_t numerator = pixels;
    int64_t denominator = kMeasuredDpi;
    // A side of up to 65535 pixels keeps the denominator 600 unreduced. Beyond that, 70000/600
    // reduces to 350/3 and fits, while 131071/600 cannot be reduced and is halved to 65535/300,
    // which is close but not exact.
    if (numerator > kHalfMax) {
        Fraction f = ReduceFraction(numerator, denominator);
        numerator = f.numerator;
        denominator = f.denominator;
        while (numerator > kHalfMax) {
            numerator /= 2;
            // Halving 1 would give 0, so the denominator stops at 1.
            denominator = denominator / 2 == 0 ? 1 : denominator / 2;
        }
    }
    return PackFraction(numerator, denominator);
}

bool PackedAtMost(int32_t packed, int64_t c, int64_t d) {
    const int64_t a = PackedNumerator(packed);
    const int64_t b = DenominatorOrOne(PackedDenominator(packed));
    d = DenominatorOrOne(d);
    // Multiplying an inequality by a negative number would turn it round, so the sign moves to c
    // first. The packed side needs no such step, as its halves are read as unsigned.
    if (d < 0) {
        c = -c;
        d = -d;
    }
    return a * d <= c * b;
}

int32_t RationalAsInteger(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return numerator;
    // Dividing in 64 bits keeps the smallest int32 over -1 from overflowing in the division;
    // fractions are cut towards zero.
    return static_cast<int32_t>(static_cast<int64_t>(numerator) / denominator);
}

int32_t InchesAtResolution(int64_t w, int64_t x, int64_t r, int64_t s) {
    Fraction inches = ReduceFraction(w, x);
    Fraction resolution = ReduceFraction(r, s);
    // Reducing the factors first keeps the products small, and the one division at the end cuts
    // the fraction just once: 1050/127 inch at 300 dpi is 315000/127, which gives 2480.
    Fraction product = ReduceFraction(inches.numerator * resolution.numerator,
                                      inches.denominator * resolution.denominator);
    return static_cast<int32_t>(product.numerator / product.denominator);
}

const std::vector<FlatbedPageSize>& FlatbedPageSizes(bool tableB) {
    // Both tables are built on the first call, whichever is asked for, and last until the program
    // ends, so callers may keep the reference.
    static const std::vector<FlatbedPageSize> tableA = BuildTable(false);
    static const std::vector<FlatbedPageSize> tableBValues = BuildTable(true);
    return tableB ? tableBValues : tableA;
}

std::string PageSizeDisplayName(const std::string& code) {
    for (const TableRow& row : kRows) {
        if (code == row.code) return row.displayName;
    }
    // An unknown code serves as its own display name, so the caller gets no sign of a failed
    // lookup.
    return code;
}

std::vector<std::string> SplitCommaList(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Empty pieces are kept and spaces are not trimmed: "A4,,B5" gives three pieces and an
        // empty text gives one empty piece.
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

}  // namespace orv::core
