#include "sizing/ExtendedFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace zorvanta;

namespace {

using X = ExtendedFloat;

// Equal bits, or both not-a-number (whose sign and payload carry no figure).
::testing::AssertionResult SameDouble(double actual, double expected) {
    if ((std::isnan(actual) && std::isnan(expected)) ||
        std::bit_cast<uint64_t>(actual) == std::bit_cast<uint64_t>(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << actual << " instead of " << expected;
}

X D(double value) {
    return X::FromDouble(value);
}

} // namespace

TEST(ExtendedFloat, SpecialValuesFollowIeee) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b, product, quotient;
    };
    const Case cases[] = {
        {0.0, 5.0, 0.0, 0.0}, {-0.0, 5.0, -0.0, -0.0}, {5.0, 0.0, 0.0, inf},   {-5.0, 0.0, -0.0, -inf},
        {0.0, 0.0, 0.0, nan}, {inf, 0.0, nan, inf},    {inf, inf, inf, nan},   {3.0, -inf, -inf, -0.0},
        {nan, 1.0, nan, nan}, {1.0, nan, nan, nan},    {-0.0, -0.0, 0.0, nan},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameDouble((D(c.a) * D(c.b)).ToDouble(), c.product)) << c.a << " * " << c.b;
        EXPECT_TRUE(SameDouble((D(c.a) / D(c.b)).ToDouble(), c.quotient)) << c.a << " / " << c.b;
    }
    for (double v : {1.0, -2.5, 0.1, 1e308, -4.9e-324, 2.2250738585072014e-308, inf, -inf})
        EXPECT_TRUE(SameDouble(D(v).ToDouble(), v)) << v;
    EXPECT_TRUE(SameDouble(X::FromInteger(std::numeric_limits<int64_t>::min()).ToDouble(), -0x1p63));
}

TEST(ExtendedFloat, RoundsTwiceLikeTheX87) {
    // Each step rounds to 64 bits first; ties go to even at both steps.
    struct Case {
        X value;
        double expected;
    };
    const Case cases[] = {
        // 2^53 + 1 is exact in 64 bits and a tie for a double: to even.
        {X::FromInteger((int64_t{1} << 53) + 1), 0x1p53},
        {X::FromInteger((int64_t{1} << 53) + 3), 0x1p53 + 4},
        // 2^63 - 1 needs 63 bits: exact; as a double it rounds up to 2^63.
        {X::FromInteger(std::numeric_limits<int64_t>::max()), 0x1p63},
        // (2^53 + 1) * (2^11 + 1) = 2^64 + 2^53 + 2^11 + 1: 64 bits drop the last 1 (a tie, to even),
        // which leaves a double tie, to even again: down. Rounded once (113 bits) it would go up.
        {X::FromInteger((int64_t{1} << 53) + 1) * X::FromInteger(2049), 0x1p64 + 0x1p53},
        // 1 / 3 and 2 / 3 as the x87 gives them.
        {X::FromInteger(1) / X::FromInteger(3), 1.0 / 3.0},
        {X::FromInteger(2) / X::FromInteger(3), 2.0 / 3.0},
        // Denormal results round at their own last bit; half of the smallest rounds to even (zero).
        {D(0x1p-1074) / X::FromInteger(2), 0.0},
        {D(0x1p-1074) * D(0.75), 0x1p-1074},
        {D(0x1p-1073) * D(0.75), 0x1p-1073},
        {D(0x1p-1022) * D(0.5), 0x1p-1023},
        // Beyond the largest double: infinity.
        {D(1e308) * X::FromInteger(10), std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameDouble(c.value.ToDouble(), c.expected)) << std::hexfloat << c.expected;
}

#if LDBL_MANT_DIG == 64
namespace {

double Native(long double value) {
    return static_cast<double>(value);
}

// Any double: random bits, so every exponent, denormals, zeros, infinities and not-a-number turn up.
double AnyDouble(std::mt19937_64& random) {
    return std::bit_cast<double>(random());
}

// A double near 1 with few or many significant bits, where products and quotients round most often.
double NearOne(std::mt19937_64& random) {
    const int bits = static_cast<int>(random() % 53) + 1;
    return 1.0 + std::ldexp(static_cast<double>(random() >> (64 - bits)), -bits);
}

} // namespace

TEST(ExtendedFloat, SameBitsAsTheNativeX87) {
    std::mt19937_64 random(4711);
    int mismatches = 0;
    const auto check = [&mismatches](double actual, double expected, const char* what, double a, double b,
                                     double c) {
        if (!SameDouble(actual, expected) && ++mismatches <= 10)
            ADD_FAILURE() << what << std::hexfloat << " a=" << a << " b=" << b << " c=" << c << ": " << actual
                          << " instead of " << expected;
    };
    for (int i = 0; i < 300000; ++i) {
        const bool nearOne = i % 2 == 0;
        const double a = nearOne ? NearOne(random) : AnyDouble(random);
        const double b = nearOne ? NearOne(random) : AnyDouble(random);
        const double c = nearOne ? NearOne(random) : AnyDouble(random);
        const long double la = a, lb = b, lc = c;
        check((D(a) * D(b)).ToDouble(), Native(la * lb), "a*b", a, b, c);
        check((D(a) / D(b)).ToDouble(), Native(la / lb), "a/b", a, b, c);
        check(((D(a) * D(b)) * D(c)).ToDouble(), Native((la * lb) * lc), "(a*b)*c", a, b, c);
        check((D(a) / (D(b) / D(c))).ToDouble(), Native(la / (lb / lc)), "a/(b/c)", a, b, c);
        check(((D(a) / D(b)) * D(c)).ToDouble(), Native((la / lb) * lc), "(a/b)*c", a, b, c);

        const auto i1 = static_cast<int64_t>(random()),
                   i2 = static_cast<int64_t>(random() >> (random() % 64));
        check((X::FromInteger(i1) / X::FromInteger(i2)).ToDouble(),
              Native(static_cast<long double>(i1) / static_cast<long double>(i2)), "i1/i2", i1, i2, 0);
        check((X::FromInteger(i1) * D(c)).ToDouble(), Native(static_cast<long double>(i1) * lc), "i1*c", i1,
              0, c);
    }
    EXPECT_EQ(mismatches, 0);
}
#endif
