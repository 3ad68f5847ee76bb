/*
 * Answers what values a tag allows: it counts and fetches choices by index, gives defaults and
 * normalises a stored value. One base class does all the work by switching on the kind; the
 * derived constructors only fill the fields that their kind reads. Ranges are kept as reduced
 * fractions and worked out in 64-bit cross products, so fractional steps need no floating point.
 * Long and rational reads convert into each other, each kind having one home form.
 */
#include "SDKChoice.h"

#include <cstdlib>
#include <cstring>

#include "orv/IsisMessages.h"

namespace orv::kit {

namespace {
// Euclid's algorithm on magnitudes, in 64 bits because the magnitude of INT_MIN does not fit in
// 32: 300 and 200 give 100. A result too large for int32_t becomes 1, which means no reduction. A
// zero numerator gives the denominator, so 0/5 reduces to 0/1.
int32_t Gcd(int32_t x, int32_t y) {
    int64_t a = x < 0 ? -static_cast<int64_t>(x) : x;
    int64_t b = y < 0 ? -static_cast<int64_t>(y) : y;
    while (b) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a > INT32_MAX ? 1 : static_cast<int32_t>(a);
}

// Rational arithmetic for ranges: compare and step in 64-bit cross products.
int64_t Compare(Rational a, Rational b) {
    // Only the sign counts, and it is right only for positive denominators: 1/2 against 2/3 gives
    // 3 - 4 = -1, so less.
    return static_cast<int64_t>(a.numerator) * b.denominator - static_cast<int64_t>(b.numerator) * a.denominator;
}
// Needs a reduced fraction: 4/2 would not pass as whole.
bool IsWhole(Rational r) { return r.denominator == 1; }

// The nearest step of low + k * step to a value in [low, high], never past high.
int32_t SnapToStep(int32_t value, int32_t low, int32_t high, int32_t step) {
    // Adding half a step rounds to the nearest one. With low 100 and step 50, 130 gives (30 + 25)
    // / 50 = 1, so 150, while 124 gives 0, so 100. The value must not be below low and the step
    // must be positive.
    const int64_t snapped =
        low + static_cast<int64_t>(step) * ((static_cast<int64_t>(value) - low + step / 2) / step);
    // With high 190, the value 180 would round to 200 and gets 190, which is not itself on a step.
    return snapped > high ? high : static_cast<int32_t>(snapped);
}
}  // namespace

// In 64 bits: flipping the signs of INT_MIN would not fit; such a pair is
// halved until both fit again.
Rational ReduceRational(int32_t numerator, int32_t denominator) {
    int64_t n = numerator, d = denominator;
    // A zero denominator counts as 1, so 300/0 is taken as 300.
    if (d == 0) d = 1;
    // The sign moves to the numerator; Compare relies on the positive denominator.
    if (d < 0) {
        d = -d;
        n = -n;
    }
    while (n > INT32_MAX || n < INT32_MIN || d > INT32_MAX) {
        n /= 2;
        d /= 2;
    }
    // Halving turns a denominator of 1 into 0, so it is set to 1 again.
    if (d == 0) d = 1;
    const int32_t g = Gcd(static_cast<int32_t>(n), static_cast<int32_t>(d));
    if (g > 1) {
        n /= g;
        d /= g;
    }
    return {static_cast<int32_t>(n), static_cast<int32_t>(d)};
}

int SDKChoiceC::Count() const {
    switch (m_kind) {
    case kChoiceListLong: return static_cast<int>(m_longs.size());
    case kChoiceListRat: return static_cast<int>(m_rats.size());
    case kChoiceListAscii: return static_cast<int>(m_items.size());
    case kChoiceRange: {
        // (high - low) / step + 1, in the range's own fractions.
        const int64_t span = static_cast<int64_t>(m_high.numerator) * m_low.denominator -
                             static_cast<int64_t>(m_low.numerator) * m_high.denominator;  // / (hd*ld)
        const int64_t stepN = static_cast<int64_t>(m_step.numerator) * m_low.denominator * m_high.denominator;
        const int64_t stepD = m_step.denominator;
        // A zero or negative step, or a high below low, leaves one choice.
        if (stepN <= 0 || span < 0) return 1;
        // For 1/2 to 2 in steps of 1/4, span is 3, stepN 2 and stepD 4: 3 * 4 / 2 + 1 = 7 choices.
        // The division drops a partial last step, so 100 to 190 by 50 counts only 100 and 150.
        return static_cast<int>(span * stepD / stepN + 1);
    }
    case kChoiceOneLong:
    case kChoiceOneAscii: return 1;
    default: return 0;
    }
}

bool SDKChoiceC::GetRational(uint16_t index, Rational* out) const {
    switch (m_kind) {
    case kChoiceListRat:
        // The list need not be sorted, so low and high are searched for. An empty list falls
        // through to the index check, which fails.
        if ((index == isis::kChoiceLow || index == isis::kChoiceHigh) && !m_rats.empty()) {
            Rational v = m_rats[0];
            for (const Rational& x : m_rats)
                if (index == isis::kChoiceLow ? Compare(x, v) < 0 : Compare(x, v) > 0) v = x;
            *out = v;
            return true;
        }
        if (index >= m_rats.size()) return false;
        *out = m_rats[index];
        return true;
    // Whole-number kinds go to GetLong, while GetLong sends ranges and rational lists here; the
    // two sets of kinds do not overlap, so the calls cannot circle.
    case kChoiceListLong:
    case kChoiceOneLong: {
        int32_t v;
        if (!GetLong(index, &v)) return false;
        *out = {v, 1};
        return true;
    }
    case kChoiceRange:
        if (index == isis::kChoiceLow) *out = m_low;
        else if (index == isis::kChoiceHigh) *out = m_high;
        else if (index == isis::kChoiceStep) *out = m_step;
        else {
            if (index >= Count()) return false;
            // low + index * step
            const int64_t n = static_cast<int64_t>(m_low.numerator) * m_step.denominator +
                              static_cast<int64_t>(index) * m_step.numerator * m_low.denominator;
            // Low 1/2, step 1/4 and index 2 give 8/8, reduced to 1/1.
            const int64_t d = static_cast<int64_t>(m_low.denominator) * m_step.denominator;
            *out = ReduceRational(static_cast<int32_t>(n), static_cast<int32_t>(d));
        }
        return true;
    default: return false;
    }
}

bool SDKChoiceC::GetLong(uint16_t index, int32_t* out) const {
    switch (m_kind) {
    case kChoiceListLong:
        if (index == isis::kChoiceLow || index == isis::kChoiceHigh) {
            if (m_longs.empty()) return false;
            int32_t v = m_longs[0];
            for (int32_t x : m_longs) v = index == isis::kChoiceLow ? (x < v ? x : v) : (x > v ? x : v);
            *out = v;
            return true;
        }
        if (index >= m_longs.size()) return false;
        *out = m_longs[index];
        return true;
    case kChoiceOneLong:
        // A single value is its own low and high, but has no step.
        if (index != 0 && index != isis::kChoiceLow && index != isis::kChoiceHigh) return false;
        *out = m_defaultLong;
        return true;
    case kChoiceRange:
    case kChoiceListRat: {
        Rational r;
        // The fraction is cut toward zero: 201/2 reads as 100.
        if (!GetRational(index, &r)) return false;
        *out = r.denominator ? r.numerator / r.denominator : r.numerator;
        return true;
    }
    default: return false;
    }
}

bool SDKChoiceC::GetAscii(uint16_t index, std::string* out) const {
    if (m_kind == kChoiceListAscii) {
        if (index >= m_items.size()) return false;
        *out = m_items[index].text;
        return true;
    }
    if (m_kind == kChoiceOneAscii && index == 0) {
        *out = m_defaultText;
        return true;
    }
    return false;
}

// For a text list this is the first number of the default item, stored by its constructor.
int32_t SDKChoiceC::DefaultLong() const {
    if (m_kind == kChoiceRange || m_kind == kChoiceListRat)
        return m_defaultRat.denominator ? m_defaultRat.numerator / m_defaultRat.denominator : 0;
    return m_defaultLong;
}

Rational SDKChoiceC::DefaultRational() const {
    if (m_kind == kChoiceRange || m_kind == kChoiceListRat) return m_defaultRat;
    return {m_defaultLong, 1};
}

std::string SDKChoiceC::DefaultAscii() const { return m_defaultText; }

int32_t SDKChoiceC::NormaliseLong(int32_t value) const {
    switch (m_kind) {
    case kChoiceRange: {
        // Snapping works on whole numbers only, so a range with a fractional end or step returns
        // the value as it came.
        if (!IsWhole(m_low) || !IsWhole(m_high) || !IsWhole(m_step)) return value;
        const int32_t low = m_low.numerator, high = m_high.numerator, step = m_step.numerator;
        if (value < low) return low;
        if (value > high) return high;
        // In 64 bits, and held at high: a span that is no multiple of the
        // step would otherwise round past it.
        if (step > 1) return SnapToStep(value, low, high, step);
        return value;
    }
    case kChoiceListLong:
        for (int32_t v : m_longs)
            if (v == value) return value;
        return m_defaultLong;
    default: return value;  // one value and any value: the value as stored
    }
}

Rational SDKChoiceC::NormaliseRational(Rational value) const {
    switch (m_kind) {
    case kChoiceRange:
        if (Compare(value, m_low) < 0) return m_low;
        if (Compare(value, m_high) > 0) return m_high;
        if (IsWhole(m_low) && IsWhole(m_step) && m_step.numerator > 1 && value.denominator > 0) {
            // The fraction is dropped before snapping: 301/2 becomes 150.
            const int32_t whole = value.numerator / value.denominator;
            const int32_t high = IsWhole(m_high) ? m_high.numerator : whole;
            return {SnapToStep(whole, m_low.numerator, high, m_step.numerator), 1};
        }
        return value;
    case kChoiceListRat:
        // Cross products match equal values in different forms, 400/2 with 200/1, and the caller's
        // form is returned.
        for (const Rational& r : m_rats)
            if (Compare(r, value) == 0) return value;
        return m_defaultRat;
    case kChoiceListLong:
        for (int32_t v : m_longs)
            if (Compare({v, 1}, value) == 0) return value;
        return {m_defaultLong, 1};
    default: return value;
    }
}

// Case is ignored in the search, but the list's own spelling is returned.
std::string SDKChoiceC::NormaliseAscii(const std::string& text) const {
    if (m_kind == kChoiceListAscii) {
        for (const auto& item : m_items)
            if (_stricmp(item.text.c_str(), text.c_str()) == 0) return item.text;
        return m_defaultText;
    }
    return text;
}

bool SDKChoiceC::Allows(int32_t value) const {
    if (m_kind == kChoiceAnyLong || m_kind == kChoiceAnyAscii) return true;
    if (m_kind == kChoiceOneLong) return value == m_defaultLong;
    // A value is allowed when normalising leaves it alone: in 100 to 600 by 50, 150 stays and
    // passes, while 130 becomes 150 and fails.
    return NormaliseLong(value) == value;
}

std::vector<int32_t> SDKChoiceC::EnumerateLong(size_t maxCount) const {
    std::vector<int32_t> out;
    switch (m_kind) {
    case kChoiceListLong: return m_longs;
    case kChoiceOneLong: out.push_back(m_defaultLong); break;
    case kChoiceRange: {
        const int n = Count();
        // Indexes are 16 bits wide and the top three stand for low, high and step; the default
        // limit of 4096 stays well below them.
        for (int i = 0; i < n && out.size() < maxCount; ++i) {
            int32_t v;
            if (GetLong(static_cast<uint16_t>(i), &v)) out.push_back(v);
        }
        break;
    }
    // Count is 0 for this kind, yet the default is listed as the one known value.
    case kChoiceAnyLong: out.push_back(m_defaultLong); break;
    default: break;
    }
    return out;
}

// The default is not checked against the values. NormaliseLong hands it out for any unknown value,
// so it should be one of them.
SDKChoiceListLongC::SDKChoiceListLongC(std::vector<int32_t> values, int32_t defaultValue, uint32_t flags)
    : SDKChoiceC(kChoiceListLong, flags) {
    m_longs = std::move(values);
    m_defaultLong = defaultValue;
}

// The fractions are stored unreduced, so their denominators must already be positive for Compare.
SDKChoiceListRatC::SDKChoiceListRatC(std::vector<Rational> values, Rational defaultValue, uint32_t flags)
    : SDKChoiceC(kChoiceListRat, flags) {
    m_rats = std::move(values);
    m_defaultRat = defaultValue;
}

SDKChoiceListAsciiC::SDKChoiceListAsciiC(std::vector<SDKChoiceItemC> items, int defaultItem, uint32_t flags)
    : SDKChoiceC(kChoiceListAscii, flags) {
    m_items = std::move(items);
    // An index outside the list, such as -1, leaves the default text empty and the default number
    // 0.
    if (defaultItem >= 0 && static_cast<size_t>(defaultItem) < m_items.size()) {
        m_defaultText = m_items[defaultItem].text;
        m_defaultLong = m_items[defaultItem].value1;
    }
}

// Reducing all four gives the positive denominators Compare needs and lets IsWhole recognise whole
// numbers written as fractions.
SDKChoiceRangeC::SDKChoiceRangeC(Rational low, Rational high, Rational step, Rational defaultValue, int elements,
                                 uint32_t flags)
    : SDKChoiceC(kChoiceRange, flags) {
    m_low = ReduceRational(low.numerator, low.denominator);
    m_high = ReduceRational(high.numerator, high.denominator);
    m_step = ReduceRational(step.numerator, step.denominator);
    m_defaultRat = ReduceRational(defaultValue.numerator, defaultValue.denominator);
    m_elements = elements;
}

SDKChoiceRangeC::SDKChoiceRangeC(int32_t low, int32_t high, int32_t step, int32_t defaultValue, uint32_t flags)
    : SDKChoiceRangeC(Rational{low, 1}, Rational{high, 1}, Rational{step, 1}, Rational{defaultValue, 1}, 1, flags) {}

SDKChoiceAnyLongC::SDKChoiceAnyLongC(int32_t defaultValue, uint32_t flags) : SDKChoiceC(kChoiceAnyLong, flags) {
    m_defaultLong = defaultValue;
}

SDKChoiceAnyAsciiC::SDKChoiceAnyAsciiC(std::string defaultText, uint32_t flags) : SDKChoiceC(kChoiceAnyAscii, flags) {
    m_defaultText = std::move(defaultText);
}

// The only value lives in the default field, where GetLong, Allows and DefaultLong all read it.
SDKChoiceOneLongC::SDKChoiceOneLongC(int32_t value, uint32_t flags) : SDKChoiceC(kChoiceOneLong, flags) {
    m_defaultLong = value;
}

SDKChoiceOneAsciiC::SDKChoiceOneAsciiC(std::string text, uint32_t flags) : SDKChoiceC(kChoiceOneAscii, flags) {
    m_defaultText = std::move(text);
}

}  // namespace orv::kit
