#pragma once

// The 80-bit extended format of the x87 (64-bit significand, rounding to nearest, ties to even), computed
// with integers so that it gives the same bits on every architecture. `long double` is that format only on
// x86; arm64's has a 113-bit significand and would round the size rules' quotients differently.
//
// Only what the size rules and the number fields need: exact conversion from integers and doubles, reading
// a decimal number, multiplication, division and rounding to a double, with the IEEE special values (zero,
// infinity, not-a-number). The exponent is not bounded: the rules' operands (32-bit integers, finite doubles
// and their products and quotients) stay far inside the x87's exponent range, where its results are never
// denormal and never overflow.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvanta {

class ExtendedFloat {
public:
    static ExtendedFloat FromInteger(std::int64_t value);
    static ExtendedFloat FromDouble(double value);
    // The number `digits` x 10^`exponent` (digits '0' to '9'), rounded once to a 64-bit significand as the
    // x87's reader rounds it; nothing when that lies outside the x87's range: 2^16384 or more, or less than
    // its smallest normal number, 2^-16382.
    static std::optional<ExtendedFloat> FromDecimal(bool negative, std::string_view digits,
                                                    std::int64_t exponent);

    // Rounded to the nearest double (ties to even), denormals and infinities included.
    double ToDouble() const;

    // Each operation is rounded once to a 64-bit significand, as the x87 rounds it.
    friend ExtendedFloat operator*(const ExtendedFloat& a, const ExtendedFloat& b);
    friend ExtendedFloat operator/(const ExtendedFloat& a, const ExtendedFloat& b);

private:
    enum class Kind { Zero, Finite, Infinite, NotANumber };
    ExtendedFloat(Kind kind, bool negative, std::uint64_t significand = 0, int exponent = 0)
        : kind_(kind), negative_(negative), significand_(significand), exponent_(exponent) {}
    // A finite value of significand * 2^exponent for any significand of up to 128 bits.
    static ExtendedFloat Rounded(bool negative, unsigned __int128 significand, int exponent);

    Kind kind_;
    bool negative_;
    std::uint64_t significand_; // finite: the top bit is set; the value is significand_ * 2^exponent_
    int exponent_;
};

} // namespace zorvanta
