#include "sizing/ExtendedFloat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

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

// An unsigned integer of any size, least significant 32-bit word first: what reading a decimal number needs.
class BigNumber {
public:
    explicit BigNumber(std::uint32_t value) {
        if (value != 0)
            words_.push_back(value);
    }
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& word : words_) {
            carry += std::uint64_t{word} * factor;
            word = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0)
            words_.push_back(static_cast<std::uint32_t>(carry));
    }
    void MultiplyByPowerOfTen(std::int64_t power) {
        for (; power >= 9; power -= 9)
            MultiplyAdd(1'000'000'000, 0);
        for (; power > 0; --power)
            MultiplyAdd(10, 0);
    }
    void ShiftLeft(int bits) {
        if (words_.empty())
            return;
        if (const int part = bits % 32; part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& word : words_) {
                const std::uint32_t next = word >> (32 - part);
                word = (word << part) | carry;
                carry = next;
            }
            if (carry != 0)
                words_.push_back(carry);
        }
        words_.insert(words_.begin(), static_cast<std::size_t>(bits / 32), 0u);
    }
    // Only for a number no larger than this one.
    void Subtract(const BigNumber& other) {
        std::uint32_t borrow = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const std::uint64_t taken =
                std::uint64_t{i < other.words_.size() ? other.words_[i] : 0u} + borrow;
            borrow = words_[i] < taken ? 1 : 0;
            words_[i] = static_cast<std::uint32_t>(words_[i] - taken);
        }
        while (!words_.empty() && words_.back() == 0)
            words_.pop_back();
    }
    int BitLength() const {
        return words_.empty() ? 0 : 32 * static_cast<int>(words_.size() - 1) + std::bit_width(words_.back());
    }
    bool IsZero() const { return words_.empty(); }
    friend bool operator<(const BigNumber& a, const BigNumber& b) {
        if (a.words_.size() != b.words_.size())
            return a.words_.size() < b.words_.size();
        return std::lexicographical_compare(a.words_.rbegin(), a.words_.rend(), b.words_.rbegin(),
                                            b.words_.rend());
    }

private:
    std::vector<std::uint32_t> words_; // no zero word at the top
};

// Past this many significant digits only whether a nonzero digit follows can change a rounding: every number
// halfway between two neighbours of the x87's format within its range has fewer.
constexpr std::size_t kMaxSignificantDigits = 12'000;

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

std::optional<ExtendedFloat> ExtendedFloat::FromDecimal(bool negative, std::string_view digits,
                                                        std::int64_t exponent) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return ExtendedFloat(Kind::Zero, negative);
    const std::size_t last = digits.find_last_not_of('0');
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    digits = digits.substr(first, last + 1 - first);
    // The number lies in [10^(magnitude - 1), 10^magnitude); the x87's range is about [3.4e-4932, 1.2e4932).
    const std::int64_t magnitude = exponent + static_cast<std::int64_t>(digits.size());
    if (magnitude > 4933 || magnitude < -4931)
        return std::nullopt;

    const bool cut = digits.size() > kMaxSignificantDigits;
    if (cut) {
        exponent += static_cast<std::int64_t>(digits.size() - kMaxSignificantDigits);
        digits = digits.substr(0, kMaxSignificantDigits);
    }
    BigNumber numerator(0), denominator(1);
    for (const char digit : digits)
        numerator.MultiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
    if (cut) { // a 1 in place of the digits cut off: above every number the kept digits make, below the next
        numerator.MultiplyAdd(10, 1);
        --exponent;
    }
    if (exponent >= 0)
        numerator.MultiplyByPowerOfTen(exponent);
    else
        denominator.MultiplyByPowerOfTen(-exponent);

    // Scaled so that 1 <= numerator / denominator < 2, the number being that quotient times 2^scale.
    int scale = numerator.BitLength() - denominator.BitLength();
    if (scale >= 0)
        denominator.ShiftLeft(scale);
    else
        numerator.ShiftLeft(-scale);
    if (numerator < denominator) {
        numerator.ShiftLeft(1);
        --scale;
    }
    // 65 bits of the quotient, then one bit for whatever remains: Rounded takes the 65th as the half and the
    // last as the rest.
    Wide quotient = 0;
    for (int bit = 0; bit < 65; ++bit) {
        quotient <<= 1;
        if (!(numerator < denominator)) {
            numerator.Subtract(denominator);
            quotient |= 1;
        }
        numerator.ShiftLeft(1);
    }
    quotient = (quotient << 1) | (numerator.IsZero() ? 0 : 1);
    const ExtendedFloat rounded = Rounded(negative, quotient, scale - 65);
    const int binaryExponent = rounded.exponent_ + 63;
    if (binaryExponent > 16383 || binaryExponent < -16382)
        return std::nullopt;
    return rounded;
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
