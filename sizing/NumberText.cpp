/*
 * Converts between field text and the size fields' numbers: pixel counts as 32-bit integers, and
 * percentages as doubles written with a given decimal separator. Percent text is split into sign,
 * digits and power of ten, read by ExtendedFloat and then rounded to a double; doubles are written
 * back with at most 15 significant digits. The Confirm functions accept only positive values and
 * otherwise keep the previous one.
 */
#include "sizing/NumberText.h"

#include "sizing/ExtendedFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zorvanta {

namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

} // namespace

std::optional<int32_t> TextToWholeNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text, only spaces, or a sign alone is rejected; only leading spaces are skipped, so a
    // trailing space fails as a non-digit.
    if (i == text.size()) {
        return std::nullopt;
    }
    // Accumulated as a negative number so that the most negative 32-bit value fits.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
        value = value * 10 - (text[i] - '0');
        // Stops before the sum leaves 32-bit range, so the int64 never overflows; "2147483648"
        // passes here as -2147483648 and is rejected after negation, while "-2147483648" is kept.
        if (value < -int64_t{std::numeric_limits<int32_t>::max()} - 1) {
            return std::nullopt;
        }
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(value);
}

std::optional<double> TextToFloatNumber(const std::string& text, char decimalSeparator) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && text[begin] == ' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == ' ') {
        --end;
    }
    size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    int64_t exponent = 0;
    while (i < end && IsDigit(text[i])) {
        digits += text[i++];
    }
    // Fraction digits join the same string, each lowering the power of ten: "12,5" with ',' gives
    // digits "125" and exponent -1. Both "5," and ",5" are read.
    if (i < end && text[i] == decimalSeparator) {
        ++i;
        while (i < end && IsDigit(text[i])) {
            digits += text[i++];
            --exponent;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        const size_t expStart = i;
        // Held far beyond any number's reach, so that no exponent overflows the sum.
        constexpr int64_t kExponentCap = 1'000'000'000'000'000;
        int64_t written = 0;
        while (i < end && IsDigit(text[i])) {
            // The cap keeps the sum inside int64; such an exponent lies far outside FromDecimal's
            // range, which rejects it unless every digit is zero.
            written = std::min(written * 10 + (text[i++] - '0'), kExponentCap);
        }
        if (i == expStart) {
            return std::nullopt;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (i != end) {
        return std::nullopt;
    }
    // Read into the x87's extended format, then stored as a double: rounded twice, on every architecture.
    const std::optional<ExtendedFloat> extended = ExtendedFloat::FromDecimal(negative, digits, exponent);
    if (!extended) {
        return std::nullopt;
    }
    const double stored = extended->ToDouble();
    // A value within the extended range but beyond a double's becomes infinity here and is
    // rejected.
    if (!std::isfinite(stored)) {
        return std::nullopt;
    }
    return stored;
}

std::string FloatNumberToText(double value, char decimalSeparator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0.0) {
        return "0";
    }
    // 15 significant digits, rounded once; the exponent is the one after rounding.
    char buffer[64];
    // %.14e gives 15 significant digits; the loop keeps only digits, so the point's character does
    // not matter, and rounding may raise the exponent, as 9.999999999999999 prints as
    // 1.00000000000000e+01.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (IsDigit(*p)) {
            digits += *p;
        }
    }
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = value < 0 ? "-" : "";
    // Exponents from -4 to 14 are written out in full, others in scientific form, so 1.5e-5
    // becomes "1,5E-5".
    if (exponent < -4 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    // 0.00012 has exponent -4: three zeros follow the separator, giving "0,00012".
    if (exponent < 0) {
        out += '0';
        out += decimalSeparator;
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const size_t intCount = static_cast<size_t>(exponent) + 1;
    // 150 gives digits "15" with exponent 2, padded to "150"; 12.5 gives "12,5".
    if (digits.size() <= intCount) {
        out += digits;
        out.append(intCount - digits.size(), '0');
        return out;
    }
    out.append(digits, 0, intCount);
    out += decimalSeparator;
    out.append(digits, intCount, std::string::npos);
    return out;
}

PixelFieldResult ConfirmPixelField(const std::string& fieldText, int32_t previousValue) {
    PixelFieldResult result;
    const auto converted = TextToWholeNumber(fieldText);
    // Zero, negatives and unreadable text keep the previous value, and the text is rebuilt from
    // the value, so " +0042" shows as "42".
    result.accepted = converted && *converted > 0;
    result.value = result.accepted ? *converted : previousValue;
    result.text = std::to_string(result.value);
    return result;
}

PercentFieldResult ConfirmPercentField(const std::string& fieldText, double previousValue,
                                       char decimalSeparator, bool keepProportions) {
    PercentFieldResult result;
    const auto converted = TextToFloatNumber(fieldText, decimalSeparator);
    result.accepted = converted && *converted > 0.0;
    result.value = result.accepted ? *converted : previousValue;
    result.text = FloatNumberToText(result.value, decimalSeparator);
    result.copyToOther = keepProportions;
    return result;
}

bool CouplePercentFields(const std::string& widthText, std::string& heightText, double widthPercent,
                         double& heightPercent) {
    // Only the texts are compared: when they already match, heightPercent is left as it is.
    if (widthText == heightText) {
        return false;
    }
    heightText = widthText;
    heightPercent = widthPercent;
    return true;
}

} // namespace zorvanta
