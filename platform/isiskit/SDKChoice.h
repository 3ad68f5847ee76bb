// The kit's choice objects: what values a tag allows and its default. A tag's
// GetChoices returns a new one that the caller owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orv/IsisTags.h"

namespace orv::kit {

using isis::Rational;

enum ChoiceKind {
    kChoiceListLong,
    kChoiceListRat,
    kChoiceListAscii,
    kChoiceRange,
    kChoiceAnyLong,
    kChoiceAnyAscii,
    kChoiceOneLong,
    kChoiceOneAscii,
};

struct SDKChoiceItemC {
    std::string text;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

Rational ReduceRational(int32_t numerator, int32_t denominator);

class SDKChoiceC {
public:
    virtual ~SDKChoiceC() = default;

    ChoiceKind Kind() const { return m_kind; }
    uint32_t Flags() const { return m_flags; }
    bool IsRange() const { return m_kind == kChoiceRange; }
    bool IsText() const { return m_kind == kChoiceListAscii || m_kind == kChoiceAnyAscii || m_kind == kChoiceOneAscii; }

    // Number of choices: the list's length, a range's number of steps, 1 for
    // one value and 0 for any value.
    int Count() const;
    // Choice i (or a range's 0xFFFF low, 0xFFFE high, 0xFFFD step); false when
    // there is no such choice.
    bool GetLong(uint16_t index, int32_t* out) const;
    bool GetRational(uint16_t index, Rational* out) const;
    bool GetAscii(uint16_t index, std::string* out) const;

    int32_t DefaultLong() const;
    Rational DefaultRational() const;
    std::string DefaultAscii() const;

    // The guarded read's normalisation: a range clamps and snaps to its step,
    // a list maps an unknown value to its default, other kinds keep it.
    int32_t NormaliseLong(int32_t value) const;
    Rational NormaliseRational(Rational value) const;
    std::string NormaliseAscii(const std::string& text) const;
    bool Allows(int32_t value) const;

    // Every allowed long value (ranges stepped through, at most maxCount).
    std::vector<int32_t> EnumerateLong(size_t maxCount = 4096) const;

    // Contents; which fields count depends on the kind.
    std::vector<int32_t> m_longs;
    std::vector<Rational> m_rats;
    std::vector<SDKChoiceItemC> m_items;
    Rational m_low{0, 1}, m_high{0, 1}, m_step{1, 1};
    int32_t m_defaultLong = 0;
    Rational m_defaultRat{0, 1};
    std::string m_defaultText;
    int m_elements = 1;  // range: values per element set (array tags)

protected:
    SDKChoiceC(ChoiceKind kind, uint32_t flags) : m_kind(kind), m_flags(flags) {}

private:
    ChoiceKind m_kind;
    uint32_t m_flags;
};

class SDKChoiceListLongC : public SDKChoiceC {
public:
    SDKChoiceListLongC(std::vector<int32_t> values, int32_t defaultValue, uint32_t flags = 0);
};

class SDKChoiceListRatC : public SDKChoiceC {
public:
    SDKChoiceListRatC(std::vector<Rational> values, Rational defaultValue, uint32_t flags = 0);
};

class SDKChoiceListAsciiC : public SDKChoiceC {
public:
    SDKChoiceListAsciiC(std::vector<SDKChoiceItemC> items, int defaultItem, uint32_t flags = 0);
};

class SDKChoiceRangeC : public SDKChoiceC {
public:
    SDKChoiceRangeC(Rational low, Rational high, Rational step, Rational defaultValue, int elements = 1,
                    uint32_t flags = 0);
    // A range of whole numbers.
    SDKChoiceRangeC(int32_t low, int32_t high, int32_t step, int32_t defaultValue, uint32_t flags = 0);
};

class SDKChoiceAnyLongC : public SDKChoiceC {
public:
    explicit SDKChoiceAnyLongC(int32_t defaultValue, uint32_t flags = 0);
};

class SDKChoiceAnyAsciiC : public SDKChoiceC {
public:
    explicit SDKChoiceAnyAsciiC(std::string defaultText, uint32_t flags = 0);
};

class SDKChoiceOneLongC : public SDKChoiceC {
public:
    explicit SDKChoiceOneLongC(int32_t value, uint32_t flags = 0);
};

class SDKChoiceOneAsciiC : public SDKChoiceC {
public:
    explicit SDKChoiceOneAsciiC(std::string text, uint32_t flags = 0);
};

}  // namespace orv::kit
