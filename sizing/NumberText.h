#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvanta {

// Text to whole number: optional leading blanks, an optional sign, decimal digits and nothing after them;
// the value must fit a signed 32-bit integer. Anything else (an empty text, a trailing blank, a decimal
// separator, digit grouping, hexadecimal notation, an out-of-range value) gives no value.
std::optional<int32_t> TextToWholeNumber(const std::string& text);

// Text to floating number: optional blanks before and after, an optional sign, digits with at most one
// decimal separator (the one passed in; the other kind of separator is not a number), and an optional
// exponent (E or e, an optional sign, digits). The value is read at extended precision and stored as a
// double; a value too large for a double gives no value.
std::optional<double> TextToFloatNumber(const std::string& text, char decimalSeparator);

// Floating number to text in the general format with 15 significant digits: trailing zeros and a trailing
// separator dropped; exponent form ("5E-5", "1,5E20") below 0.0001 and from 10^15 on.
std::string FloatNumberToText(double value, char decimalSeparator);

// What confirming a pixel field (Enter or leaving it) gives: the resize value and the text written back.
// A text that does not convert, 0 and negative numbers are refused: the previous value is put back.
struct PixelFieldResult {
    int32_t value = 0;
    std::string text;
    bool accepted = false;
};
PixelFieldResult ConfirmPixelField(const std::string& fieldText, int32_t previousValue);

// What confirming a percent field gives. A text that does not convert, a value not above 0 and a value too
// large for a double are refused: the previous percentage is put back. With keep-proportions on, the
// window copies text and value into the other percent field and its percentage (copyToOther), whether the
// typed value was accepted or not.
struct PercentFieldResult {
    double value = 0.0;
    std::string text;
    bool accepted = false;
    bool copyToOther = false;
};
PercentFieldResult ConfirmPercentField(const std::string& fieldText, double previousValue,
                                       char decimalSeparator, bool keepProportions);

// Switching keep-proportions (on or off): when the two percent texts differ, the height percent field takes
// the width field's text and HeightPercent takes WidthPercent. Returns whether anything was copied.
bool CouplePercentFields(const std::string& widthText, std::string& heightText, double widthPercent,
                         double& heightPercent);

} // namespace zorvanta
