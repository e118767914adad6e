#include "sizing/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace zorvanta;

namespace {

// Writes a text with '#' standing for the decimal separator under test.
std::string With(std::string text, char separator) {
    for (char& ch : text) {
        if (ch == '#') {
            ch = separator;
        }
    }
    return text;
}

char OtherSeparator(char separator) {
    return separator == ',' ? '.' : ',';
}

} // namespace

TEST(NumberText, TextToWholeNumber) {
    struct Case {
        std::string text;
        std::optional<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {"120", 120},
        {"0120", 120},
        {"  120", 120},
        {"+120", 120},
        {"-50", -50},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"120 ", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"12.0", std::nullopt},
        {"12,0", std::nullopt},
        {"1 200", std::nullopt},
        {"$FF", std::nullopt},
        {"0x10", std::nullopt},
        {"1e2", std::nullopt},
        {"- 5", std::nullopt},
        {"\t5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToWholeNumber(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(NumberText, TextToFloatNumberUnderBothSeparators) {
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"50", 50.0},
        {"12#50", 12.5},
        {" 12#5 ", 12.5},
        {"+7", 7.0},
        {"-5", -5.0},
        {"1e2", 100.0},
        {"1E+2", 100.0},
        {"25E-1", 2.5},
        {"0#00005", 0.00005},
        {"#5", 0.5},
        {"5#", 5.0},
        {"79#6", 79.6},
        {"1e308", 1e308},
        {"1e309", std::nullopt},
        {"1e99999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"#", std::nullopt},
        {"1#2#3", std::nullopt},
        {"1 000", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"5%", std::nullopt},
    };
    for (char separator : {',', '.'}) {
        for (const Case& c : cases) {
            const std::string text = With(c.text, separator);
            EXPECT_EQ(TextToFloatNumber(text, separator), c.expected)
                << "'" << text << "' with " << separator;
        }
        // The other kind of separator is not a number.
        EXPECT_EQ(TextToFloatNumber(With("12#5", OtherSeparator(separator)), separator), std::nullopt);
    }
}

// A number is read into the x87's extended format and then stored as a double: rounded twice, which gives
// another double than one rounding where the first lands halfway between two doubles.
TEST(NumberText, TextToFloatNumberRoundsTwiceOnEveryArchitecture) {
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    const std::string many(5000, '7');
    const std::vector<Case> cases = {
        // 1 + 2^-53 + 10^-25: 64 bits keep the halfway point 1 + 2^-53, which goes to the even 1.
        {"1#00000000000000011102230256251565404236316680908203125", 0x1p+0},
        // 1 + 3 * 2^-53 - 10^-25: rounded up to the halfway point, then to the even 1 + 2^-51.
        {"1#00000000000000033306690728754696212708950042724609375", 0x1.0000000000002p+0},
        {"0#" + std::string(400, '0') + "1", 0.0},
        {"-0", -0.0},
        {"000#000e999999999999999999999", 0.0},
        {"4#9406564584124654e-324", 0x0.0000000000001p-1022}, // the smallest denormal double
        {"2#4703282292062327e-324", 0.0},                     // half of it: a tie, to the even zero
        {"1e-4000", 0.0},                                     // inside the x87's range
        {"1e-4940", std::nullopt},                            // below it
        {"1e4000", std::nullopt},                             // no double
        {"1e-999999999999999999999", std::nullopt},
        {many + "e-5000", 0x1.8e38e38e38e39p-1},
    };
    for (const Case& c : cases) {
        const std::string text = With(c.text, ',');
        const std::optional<double> read = TextToFloatNumber(text, ',');
        EXPECT_EQ(read.has_value(), c.expected.has_value()) << text.substr(0, 80);
        if (read && c.expected) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*c.expected))
                << text.substr(0, 80) << std::hexfloat << ": " << *read << " instead of " << *c.expected;
        }
    }
}

#if LDBL_MANT_DIG == 64
// The same figures as the x87 reader itself (the standard reader into long double, on x86) over texts of
// every kind: random digits, and the decimal expansion of points halfway between two doubles, cut short at
// every length.
TEST(NumberText, TextToFloatNumberGivesTheNativeX87Figures) {
    std::mt19937_64 random(2026);
    const auto native = [](const std::string& text) -> std::optional<double> {
        long double value = 0.0L;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() ||
            !std::isfinite(static_cast<double>(value)))
            return std::nullopt;
        return static_cast<double>(value);
    };
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (i % 2 == 0) {
            const int length = 1 + static_cast<int>(random() % 40);
            for (int d = 0; d < length; ++d)
                text += static_cast<char>('0' + random() % 10);
            text.insert(random() % (text.size() + 1), ".");
            text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
        } else {
            // Halfway between a double and the next one up, which the x87's format holds exactly.
            const double low = std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52),
                                          static_cast<int>(random() % 2100) - 1075);
            const long double halfway = (static_cast<long double>(low) + std::nextafter(low, HUGE_VAL)) / 2;
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, "%.*Le", 15 + static_cast<int>(random() % 40), halfway);
            text = buffer;
        }
        if (random() % 8 == 0)
            text.insert(0, "-");
        const std::optional<double> expected = native(text);
        const std::optional<double> read = TextToFloatNumber(text, '.');
        const bool same =
            read.has_value() == expected.has_value() &&
            (!read || std::bit_cast<std::uint64_t>(*read) == std::bit_cast<std::uint64_t>(*expected));
        if (!same && ++mismatches <= 10)
            ADD_FAILURE() << text << std::hexfloat << ": " << read.value_or(-1.0) << " instead of "
                          << expected.value_or(-1.0);
    }
    EXPECT_EQ(mismatches, 0);
}
#endif

TEST(NumberText, FloatNumberToTextUnderBothSeparators) {
    struct Case {
        double value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {100.0, "100"},
        {12.5, "12#5"},
        {0.0, "0"},
        {-2.25, "-2#25"},
        {79.6, "79#6"},
        {33.3, "33#3"},
        {0.1, "0#1"},
        {1.0 / 3.0, "0#333333333333333"},
        {2.0 / 3.0, "0#666666666666667"},
        {0.0001, "0#0001"},
        {0.00005, "5E-5"},
        {0.000123, "0#000123"},
        {0.0000123, "1#23E-5"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1#5E20"},
        {123456789012345.6, "123456789012346"},
        {9999999999999999.0, "1E16"},
        {1e300, "1E300"},
        {5e-324, "4#94065645841247E-324"},
    };
    for (char separator : {',', '.'}) {
        for (const Case& c : cases) {
            EXPECT_EQ(FloatNumberToText(c.value, separator), With(c.expected, separator)) << c.value;
        }
    }
}

TEST(NumberText, PixelFieldConfirmation) {
    struct Case {
        std::string text;
        int32_t previous;
        int32_t value;
        std::string shown;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"480", 100, 480, "480", true},         {"0120", 100, 120, "120", true},
        {" 120", 100, 120, "120", true},        {"120 ", 100, 100, "100", false},
        {"abc", 100, 100, "100", false},        {"", 640, 640, "640", false},
        {"0", 100, 100, "100", false},          {"-50", 100, 100, "100", false},
        {"$10", 100, 100, "100", false},        {"0x10", 100, 100, "100", false},
        {"12.5", 100, 100, "100", false},       {"2147483647", 100, 2147483647, "2147483647", true},
        {"2147483648", 100, 100, "100", false},
    };
    for (const Case& c : cases) {
        const PixelFieldResult result = ConfirmPixelField(c.text, c.previous);
        EXPECT_EQ(result.value, c.value) << "'" << c.text << "'";
        EXPECT_EQ(result.text, c.shown) << "'" << c.text << "'";
        EXPECT_EQ(result.accepted, c.accepted) << "'" << c.text << "'";
    }
}

TEST(NumberText, PercentFieldConfirmationUnderBothSeparators) {
    struct Case {
        std::string text;
        double previous;
        double value;
        std::string shown;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"50", 100.0, 50.0, "50", true},        {"12#50", 100.0, 12.5, "12#5", true},
        {"1e2", 70.0, 100.0, "100", true},      {"0#00005", 100.0, 0.00005, "5E-5", true},
        {" 79#6 ", 100.0, 79.6, "79#6", true},  {"0", 33.3, 33.3, "33#3", false},
        {"-5", 100.0, 100.0, "100", false},     {"", 100.0, 100.0, "100", false},
        {"abc", 12.5, 12.5, "12#5", false},     {"1e400", 100.0, 100.0, "100", false},
        {"1e-400", 100.0, 100.0, "100", false}, {"0x10", 100.0, 100.0, "100", false},
    };
    for (char separator : {',', '.'}) {
        for (bool keep : {true, false}) {
            for (const Case& c : cases) {
                const std::string text = With(c.text, separator);
                const PercentFieldResult result = ConfirmPercentField(text, c.previous, separator, keep);
                EXPECT_EQ(result.value, c.value) << "'" << text << "'";
                EXPECT_EQ(result.text, With(c.shown, separator)) << "'" << text << "'";
                EXPECT_EQ(result.accepted, c.accepted) << "'" << text << "'";
                // The coupling follows keep-proportions, for a refused value too.
                EXPECT_EQ(result.copyToOther, keep);
            }
        }
        // A point under ',' (and a comma under '.') is refused and the previous value put back.
        const PercentFieldResult refused =
            ConfirmPercentField(With("12#5", OtherSeparator(separator)), 100.0, separator, true);
        EXPECT_FALSE(refused.accepted);
        EXPECT_EQ(refused.value, 100.0);
        EXPECT_EQ(refused.text, "100");
    }
}

TEST(NumberText, KeepProportionsCouplesThePercentFields) {
    std::string heightText = "70";
    double heightPercent = 70.0;
    EXPECT_TRUE(CouplePercentFields("50", heightText, 50.0, heightPercent));
    EXPECT_EQ(heightText, "50");
    EXPECT_EQ(heightPercent, 50.0);
    // Equal texts: nothing is copied, even where the values differ.
    heightPercent = 49.0;
    EXPECT_FALSE(CouplePercentFields("50", heightText, 50.0, heightPercent));
    EXPECT_EQ(heightPercent, 49.0);
}
