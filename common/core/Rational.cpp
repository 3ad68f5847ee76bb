#include "Rational.h"

#include <limits>

namespace orv::rational {

namespace {

int64_t Gcd(int64_t a, int64_t b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    return a == 0 ? 1 : a;
}

bool Fits(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Reduction in 64 bits; the reduced terms of 32-bit inputs fit again, except
// for a flipped INT32_MIN, which is halved like any other wide term.
Rational ReduceWide64(int64_t numerator, int64_t denominator) {
    if (denominator == 0) denominator = 1;
    if (numerator == 0) return {0, 1};
    const int64_t g = Gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    // The sign moves to the numerator: 3/-6 is divided by 3 to 1/-2 and leaves as -1/2.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    while (!Fits(numerator) || !Fits(denominator)) {
        numerator /= 2;
        denominator /= 2;
    }
    // Halving can truncate either term to zero, so the rules for zero are applied once more.
    if (denominator == 0) denominator = 1;
    if (numerator == 0) denominator = 1;
    return {static_cast<int32_t>(numerator), static_cast<int32_t>(denominator)};
}

}  // namespace

Rational Reduce(Rational value) { return ReduceWide64(value.numerator, value.denominator); }

Rational FromWide(int64_t numerator, int64_t denominator) {
    while (!Fits(numerator) || !Fits(denominator)) {
        numerator /= 2;
        denominator /= 2;
    }
    return ReduceWide64(numerator, denominator);
}

Rational Multiply(Rational a, Rational b) {
    a = Reduce(a);
    b = Reduce(b);
    // Multiplied as unsigned because signed overflow is undefined. Products must fit in 32 bits to
    // be meaningful: 65536/1 times 65536/1 wraps to 0/1.
    const auto product = [](int32_t x, int32_t y) {
        return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
    };
    return Reduce({product(a.numerator, b.numerator), product(a.denominator, b.denominator)});
}

int32_t Truncate(Rational value) {
    // Differs from Reduce, which reads a zero denominator as 1: 5/0 gives 0 here but 5/1 there.
    if (value.denominator == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(value.numerator) / value.denominator);
}

Rational Add(Rational a, Rational b) {
    a = Reduce(a);
    b = Reduce(b);
    // Each product of reduced terms stays below 2^62, so their sum fits in 64 bits. 1/3 + 1/6
    // gives (6 + 3)/18, reduced to 1/2.
    return FromWide(static_cast<int64_t>(a.numerator) * b.denominator + static_cast<int64_t>(b.numerator) * a.denominator,
                    static_cast<int64_t>(a.denominator) * b.denominator);
}

Rational Subtract(Rational a, Rational b) {
    a = Reduce(a);
    b = Reduce(b);
    return FromWide(static_cast<int64_t>(a.numerator) * b.denominator - static_cast<int64_t>(b.numerator) * a.denominator,
                    static_cast<int64_t>(a.denominator) * b.denominator);
}

int Compare(Rational a, Rational b) {
    a = Reduce(a);
    b = Reduce(b);
    // Cross products keep the order only because both denominators are positive: -1/2 against 1/3
    // compares -3 with 2.
    const int64_t left = static_cast<int64_t>(a.numerator) * b.denominator;
    const int64_t right = static_cast<int64_t>(b.numerator) * a.denominator;
    return left < right ? -1 : (left > right ? 1 : 0);
}

int64_t TruncatedProduct(Rational value, int64_t factor) {
    value = Reduce(value);
    // |numerator × factor| stays below 2^62 for factors of 32 bits.
    return static_cast<int64_t>(value.numerator) * factor / value.denominator;
}

double ToDouble(Rational value) {
    if (value.denominator == 0) return 0.0;
    return static_cast<double>(value.numerator) / value.denominator;
}

}  // namespace orv::rational

namespace orv::isis {

// Divides before any halving, so 6000000003/3 gives exactly 2000000001/1, where halving first
// would lose low bits.
Rational Rational::ReduceWide(int64_t numerator, int32_t denominator) {
    return rational::ReduceWide64(numerator, denominator);
}

}  // namespace orv::isis
