#include "sizing/ExtendedFloat.h"

#include <bit>
#include <cmath>

namespace zorvanta {

namespace {

using Wide = unsigned __int128;

// v shifted right by 1..127 bits, rounded to nearest with ties to even.
Wide ShiftRightRounded(Wide v, int shift) {
    const Wide kept = v >> shift;
    const Wide dropped = v & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    return dropped > half || (dropped == half && (kept & 1) != 0) ? kept + 1 : kept;
}

int BitLength(Wide v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

} // namespace

ExtendedFloat ExtendedFloat::Rounded(bool negative, Wide significand, int exponent) {
    const int shift = BitLength(significand) - 64;
    if (shift <= 0)
        return {Kind::Finite, negative, static_cast<std::uint64_t>(significand << -shift), exponent + shift};
    Wide kept = ShiftRightRounded(significand, shift);
    exponent += shift;
    if (kept >> 64 != 0) { // rounded up to the next power of two
        kept >>= 1;
        ++exponent;
    }
    return {Kind::Finite, negative, static_cast<std::uint64_t>(kept), exponent};
}

ExtendedFloat ExtendedFloat::FromInteger(std::int64_t value) {
    if (value == 0)
        return {Kind::Zero, false};
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Rounded(value < 0, magnitude, 0);
}

ExtendedFloat ExtendedFloat::FromDouble(double value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value))
        return {Kind::NotANumber, negative};
    if (std::isinf(value))
        return {Kind::Infinite, negative};
    if (value == 0.0)
        return {Kind::Zero, negative};
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent); // in [0.5, 1), at most 53 bits
    return {Kind::Finite, negative, static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

double ExtendedFloat::ToDouble() const {
    double magnitude = 0.0;
    switch (kind_) {
    case Kind::NotANumber:
        return std::copysign(std::nan(""), negative_ ? -1.0 : 1.0);
    case Kind::Infinite:
        magnitude = HUGE_VAL;
        break;
    case Kind::Zero:
        break;
    case Kind::Finite: {
        const int binaryExponent = exponent_ + 63; // the value lies in [2^e, 2^(e+1))
        if (binaryExponent > 1023) {
            magnitude = HUGE_VAL;
        } else if (binaryExponent >= -1022) {
            // A normal double keeps 53 of the 64 bits; ldexp of the rounded value is exact or overflows.
            magnitude = std::ldexp(static_cast<double>(ShiftRightRounded(significand_, 11)), exponent_ + 11);
        } else {
            // A denormal double: whole multiples of 2^-1074.
            const int shift = -1074 - exponent_;
            if (shift <= 64)
                magnitude = std::ldexp(static_cast<double>(ShiftRightRounded(significand_, shift)), -1074);
        }
        break;
    }
    }
    return negative_ ? -magnitude : magnitude;
}

ExtendedFloat operator*(const ExtendedFloat& a, const ExtendedFloat& b) {
    using Kind = ExtendedFloat::Kind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::NotANumber || b.kind_ == Kind::NotANumber)
        return {Kind::NotANumber, negative};
    if (a.kind_ == Kind::Infinite || b.kind_ == Kind::Infinite) {
        if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero)
            return {Kind::NotANumber, true};
        return {Kind::Infinite, negative};
    }
    if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero)
        return {Kind::Zero, negative};
    return ExtendedFloat::Rounded(negative, Wide{a.significand_} * b.significand_, a.exponent_ + b.exponent_);
}

ExtendedFloat operator/(const ExtendedFloat& a, const ExtendedFloat& b) {
    using Kind = ExtendedFloat::Kind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::NotANumber || b.kind_ == Kind::NotANumber)
        return {Kind::NotANumber, negative};
    if (a.kind_ == b.kind_ && (a.kind_ == Kind::Infinite || a.kind_ == Kind::Zero))
        return {Kind::NotANumber, true};
    if (a.kind_ == Kind::Infinite || b.kind_ == Kind::Zero)
        return {Kind::Infinite, negative};
    if (a.kind_ == Kind::Zero || b.kind_ == Kind::Infinite)
        return {Kind::Zero, negative};
    // Both significands lie in [2^63, 2^64), so the quotient has 64 or 65 bits. Two more bits carry what
    // the remainder says for rounding: whether it reaches half of the divisor, and whether anything else
    // is left.
    const Wide numerator = Wide{a.significand_} << 64;
    const Wide quotient = numerator / b.significand_;
    const Wide twiceRemainder = (numerator % b.significand_) * 2;
    const Wide halfBit = twiceRemainder >= b.significand_ ? 2 : 0;
    const Wide stickyBit = twiceRemainder != 0 && twiceRemainder != b.significand_ ? 1 : 0;
    return ExtendedFloat::Rounded(negative, (quotient << 2) | halfBit | stickyBit,
                                  a.exponent_ - b.exponent_ - 66);
}

} // namespace zorvanta
