#include "sizing/SizeRules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using namespace zorvanta;

namespace {

struct BoxCase {
    int32_t w, h, boxW, boxH, newW, newH;
};

// The worked examples of the box-fit rule.
const std::vector<BoxCase> kBoxFitExamples = {
    {4000, 3000, 100, 100, 100, 75},    {3000, 4000, 100, 100, 75, 100},   {3000, 2000, 100, 100, 100, 66},
    {120, 80, 100, 100, 100, 66},       {50, 40, 100, 100, 100, 80},       {1, 1, 100, 100, 100, 100},
    {100, 100, 100, 100, 100, 100},     {1, 2, 100, 100, 50, 100},         {1000, 1, 100, 100, 100, 0},
    {1, 1000, 100, 100, 0, 100},        {1024, 768, 300, 300, 300, 225},   {3888, 864, 1024, 100, 450, 100},
    {1920, 1080, 1024, 768, 1024, 576}, {3000, 4000, 800, 600, 450, 600},  {4000, 3000, 800, 600, 800, 600},
    {2592, 1944, 640, 480, 640, 480},   {640, 480, 1024, 1024, 1024, 768},
};

struct PercentCase {
    int32_t w, h;
    double wp, hp;
    int32_t newW, newH;
};

// The worked examples of the percent rule.
const std::vector<PercentCase> kPercentExamples = {
    {1000, 500, 50, 50, 500, 250},    {1024, 768, 33.3, 33.3, 340, 255}, {1500, 1500, 79.6, 79.6, 1194, 1194},
    {4000, 3000, 25, 50, 1000, 1500}, {640, 480, 150, 150, 960, 720},    {50, 50, 1, 1, 0, 0},
};

} // namespace

TEST(SizeRules, BoxFitTable) {
    for (const BoxCase& c : kBoxFitExamples) {
        ResizeValues values;
        values.targetWidth = c.boxW;
        values.targetHeight = c.boxH;
        const NewSize expected{c.newW, c.newH};
        // Add time and recalculation with keep-proportions on agree for real sizes.
        EXPECT_EQ(NewSizeWhenAdded(c.w, c.h, values), expected) << c.w << "x" << c.h << " in " << c.boxW;
        EXPECT_EQ(NewSizeAtRecalculation(c.w, c.h, values), expected)
            << c.w << "x" << c.h << " in " << c.boxW;
    }
}

TEST(SizeRules, InnerQuotientKeptAtExtendedPrecision) {
    // With the inner quotient rounded to a double this would be 300 x 224.
    const double innerAsDouble = 1024.0 / 300.0;
    EXPECT_EQ(static_cast<int>(static_cast<double>(768.0 / innerAsDouble)), 224);
    EXPECT_EQ(BoxFitRule(1024, 768, 300, 300), (NewSize{300, 225}));
}

TEST(SizeRules, PercentTable) {
    for (const PercentCase& c : kPercentExamples) {
        ResizeValues values;
        values.percentMode = true;
        values.widthPercent = c.wp;
        values.heightPercent = c.hp;
        for (bool keep : {true, false}) {
            values.keepProportions = keep;
            EXPECT_EQ(NewSizeWhenAdded(c.w, c.h, values), (NewSize{c.newW, c.newH})) << c.w << " at " << c.wp;
            EXPECT_EQ(NewSizeAtRecalculation(c.w, c.h, values), (NewSize{c.newW, c.newH}))
                << c.w << " at " << c.wp;
        }
    }
    // Plain double arithmetic gives 1193 here.
    EXPECT_EQ(static_cast<int>(1500.0 * 79.6 * 0.01), 1193);
}

// A box with a side left out: that side is no limit, and the other side's size is the rule's candidate.
TEST(SizeRules, BoxFitWithASideLeftOut) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const std::optional<int64_t> none;
    struct Case {
        int32_t w, h;
        std::optional<int64_t> boxW, boxH;
        NewSize expected;
    };
    const Case cases[] = {
        {4000, 3000, 800, none, {800, 600}},
        {4000, 3000, none, 600, {800, 600}},
        {3000, 4000, 800, none, {800, 1066}}, // the other side is not bounded by the given one
        {1024, 768, 300, none, {300, 225}},   // the inner quotient at extended precision, as with a full box
        {768, 1024, none, 300, {225, 300}},
        {3000, 2000, 100, none, {100, 66}}, // truncated, not rounded
        {50, 40, 100, none, {100, 80}},     // enlarged
        {1000, 1, 100, none, {100, 0}},
        {1, 1000, 100, none, {100, 100000}},
        {1, 3, none, 2000000000, {666666666, 2000000000}},
        {1, 2000000000, 2, none, {2, kMax}}, // saturates
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxFitRule(c.w, c.h, c.boxW, c.boxH), c.expected)
            << c.w << "x" << c.h << " in " << c.boxW.value_or(0) << "x" << c.boxH.value_or(0);
    }
    // Defined without any side, and for a zero source size.
    EXPECT_EQ(BoxFitRule(10, 10, none, none), (NewSize{kMax, kMax}));
    EXPECT_EQ(BoxFitRule(0, 5, 100, none), (NewSize{100, kMax}));
}

TEST(SizeRules, ShrinkOnlyAndEnlargeOnlyKeepThePhotosOwnSizeForWhatTheyRefuse) {
    struct Case {
        NewSize ruled;
        int64_t w, h;
        NewSize shrinkOnly, enlargeOnly;
    };
    const Case cases[] = {
        {{100, 75}, 4000, 3000, {100, 75}, {4000, 3000}},    // smaller
        {{100, 80}, 50, 40, {50, 40}, {100, 80}},            // larger
        {{50, 40}, 50, 40, {50, 40}, {50, 40}},              // the same
        {{800, 600}, 1000, 500, {1000, 500}, {1000, 500}},   // narrower but taller: both refuse
        {{800, 500}, 1000, 500, {800, 500}, {1000, 500}},    // one side kept, one smaller
        {{1000, 600}, 1000, 500, {1000, 500}, {1000, 600}},  // one side kept, one larger
        {{100, 0}, 1000, 1, {100, 0}, {1000, 1}},            // a side of 0 is smaller
        {{7, 7}, 5'000'000'000, 9, {7, 7}, {2147483647, 9}}, // an own size beyond the range saturates
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimitNewSize(c.ruled, c.w, c.h, ResizeLimit::None), c.ruled);
        EXPECT_EQ(LimitNewSize(c.ruled, c.w, c.h, ResizeLimit::ShrinkOnly), c.shrinkOnly)
            << c.w << "x" << c.h;
        EXPECT_EQ(LimitNewSize(c.ruled, c.w, c.h, ResizeLimit::EnlargeOnly), c.enlargeOnly)
            << c.w << "x" << c.h;
    }
}

TEST(SizeRules, KeepProportionsOffGivesBoxFitWhenAddedAndExactBoxAtRecalculation) {
    ResizeValues values;
    values.keepProportions = false;
    EXPECT_EQ(NewSizeWhenAdded(4000, 3000, values), (NewSize{100, 75}));
    EXPECT_EQ(NewSizeAtRecalculation(4000, 3000, values), (NewSize{100, 100}));
}

TEST(SizeRules, NegativeTargetReadUnsignedWhenAddedAndSignedAtRecalculation) {
    ResizeValues values;
    values.targetWidth = -5;
    values.targetHeight = 100;
    EXPECT_EQ(NewSizeWhenAdded(400, 300, values), (NewSize{133, 100}));
    EXPECT_EQ(NewSizeAtRecalculation(400, 300, values), (NewSize{-5, -3}));
}

TEST(SizeRules, ResultsBeyondTheRangeSaturateAndNothingCrashes) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    ResizeValues values;
    values.percentMode = true;
    values.widthPercent = 1e300;
    values.heightPercent = 5e6;
    EXPECT_EQ(NewSizeAtRecalculation(kMax, 60000, values), (NewSize{kMax, kMax}));
    EXPECT_EQ(NewSizeAtRecalculation(-60000, -1, values), (NewSize{kMin, -50000}));
    // A negative target read unsigned at add time, in a tie, is beyond the signed range.
    values = ResizeValues{};
    values.targetWidth = -1;
    values.targetHeight = -1;
    EXPECT_EQ(NewSizeWhenAdded(10, 10, values), (NewSize{kMax, kMax}));
    const std::vector<int32_t> edges = {0, 1, -1, kMax, kMin, 7};
    for (bool percent : {false, true}) {
        for (bool keep : {false, true}) {
            for (int32_t a : edges) {
                for (int32_t b : edges) {
                    ResizeValues v;
                    v.percentMode = percent;
                    v.keepProportions = keep;
                    v.targetWidth = a;
                    v.targetHeight = b;
                    v.widthPercent = std::numeric_limits<double>::max();
                    v.heightPercent = std::numeric_limits<double>::denorm_min();
                    NewSizeAtRecalculation(a, b, v);
                    NewSizeAtRecalculation(b, a, v);
                    NewSizeWhenAdded(static_cast<uint32_t>(a), static_cast<uint32_t>(b), v);
                }
            }
        }
    }
    // A zero source size cannot come from an opened image, but gives a defined result.
    EXPECT_EQ(BoxFitRule(0, 0, 100, 100), (NewSize{100, 100}));
}

#if LDBL_MANT_DIG == 64
namespace {

// The rules computed with the native 80-bit long double of the x87.
int32_t NativeTruncate(long double value) {
    if (std::isnan(value))
        return 0;
    const long double truncated = std::trunc(value);
    if (truncated >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (truncated <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

NewSize NativeBoxFit(long double w, long double h, long double boxW, long double boxH) {
    const double candidateHeight = static_cast<double>(h / (w / boxW));
    const double candidateWidth = static_cast<double>(w / (h / boxH));
    const double photoAspect = static_cast<double>(w / h);
    const double boxAspect = static_cast<double>(boxW / boxH);
    if (photoAspect > boxAspect)
        return {NativeTruncate(boxW), NativeTruncate(candidateHeight)};
    if (photoAspect < boxAspect)
        return {NativeTruncate(candidateWidth), NativeTruncate(boxH)};
    return {NativeTruncate(boxW), NativeTruncate(boxH)};
}

NewSize NativePercent(long double w, long double h, double wp, double hp) {
    const long double hundredth = static_cast<long double>(0.01);
    return {NativeTruncate(static_cast<double>((w * static_cast<long double>(wp)) * hundredth)),
            NativeTruncate(static_cast<double>((h * static_cast<long double>(hp)) * hundredth))};
}

} // namespace

TEST(SizeRules, SameFiguresAsTheNativeExtendedFormat) {
    for (const BoxCase& c : kBoxFitExamples)
        EXPECT_EQ(BoxFitRule(c.w, c.h, c.boxW, c.boxH), NativeBoxFit(c.w, c.h, c.boxW, c.boxH)) << c.w;
    for (const PercentCase& c : kPercentExamples)
        EXPECT_EQ(PercentRule(c.w, c.h, c.wp, c.hp), NativePercent(c.w, c.h, c.wp, c.hp)) << c.w;

    std::mt19937_64 random(20240917);
    // Sizes as they come: small, photo-sized, anywhere in the unsigned and signed 32-bit ranges.
    const auto size = [&random]() -> int64_t {
        switch (random() % 4) {
        case 0:
            return static_cast<int64_t>(random() % 20) + 1;
        case 1:
            return static_cast<int64_t>(random() % 20000) + 1;
        case 2:
            return static_cast<int64_t>(static_cast<uint32_t>(random()));
        default:
            return static_cast<int64_t>(static_cast<int32_t>(random()));
        }
    };
    // Percentages as typed (tenths and hundredths), plain fractions, and any finite positive double.
    const auto percent = [&random]() -> double {
        switch (random() % 3) {
        case 0:
            return static_cast<double>(random() % 100000 + 1) / (random() % 2 ? 10.0 : 100.0);
        case 1:
            return std::uniform_real_distribution<double>(0.0, 400.0)(random);
        default: {
            double value = 0;
            do
                value = std::bit_cast<double>(random() >> 1);
            while (!std::isfinite(value));
            return value;
        }
        }
    };
    int mismatches = 0;
    constexpr long double kInfinite = std::numeric_limits<long double>::infinity();
    for (int i = 0; i < 300000 && mismatches < 10; ++i) {
        const int64_t w = size(), h = size(), boxW = size(), boxH = size();
        const double wp = percent(), hp = percent();
        if (BoxFitRule(w, h, boxW, boxH) != NativeBoxFit(w, h, boxW, boxH)) {
            ADD_FAILURE() << "box-fit " << w << "x" << h << " in " << boxW << "x" << boxH;
            ++mismatches;
        }
        // A side left out is the native infinity in the same steps.
        if (BoxFitRule(w, h, boxW, std::nullopt) != NativeBoxFit(w, h, boxW, kInfinite) ||
            BoxFitRule(w, h, std::nullopt, boxH) != NativeBoxFit(w, h, kInfinite, boxH)) {
            ADD_FAILURE() << "box-fit " << w << "x" << h << " in " << boxW << " or x" << boxH;
            ++mismatches;
        }
        if (PercentRule(w, h, wp, hp) != NativePercent(w, h, wp, hp)) {
            ADD_FAILURE() << "percent " << w << "x" << h << " at " << wp << ", " << hp;
            ++mismatches;
        }
    }
}
#endif
