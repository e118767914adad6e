#include "sizing/SizeRules.h"

#include "sizing/ExtendedFloat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvanta {

namespace {

// Truncation toward zero, saturating instead of overflowing for results beyond the 32-bit range.
int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated >= std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (truncated <= std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(truncated);
}

int32_t TruncateToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

ExtendedFloat Extended(int64_t value) {
    return ExtendedFloat::FromInteger(value);
}

// The target of a side that is left out.
const ExtendedFloat kNoLimit = ExtendedFloat::FromDouble(std::numeric_limits<double>::infinity());

} // namespace

NewSize BoxFitRule(int64_t w, int64_t h, std::optional<int64_t> targetWidth,
                   std::optional<int64_t> targetHeight) {
    const ExtendedFloat boxWidth = targetWidth ? Extended(*targetWidth) : kNoLimit;
    const ExtendedFloat boxHeight = targetHeight ? Extended(*targetHeight) : kNoLimit;
    const double candidateHeight = (Extended(h) / (Extended(w) / boxWidth)).ToDouble();
    const double candidateWidth = (Extended(w) / (Extended(h) / boxHeight)).ToDouble();
    const double photoAspect = (Extended(w) / Extended(h)).ToDouble();
    const double boxAspect = (boxWidth / boxHeight).ToDouble();
    // A target converts exactly; a side left out never decides its own side (its box aspect is 0 or
    // infinity) and saturates only in the tie that a zero size or a box without sides gives.
    if (photoAspect > boxAspect) {
        return {TruncateToInt32(boxWidth.ToDouble()), TruncateToInt32(candidateHeight)};
    }
    if (photoAspect < boxAspect) {
        return {TruncateToInt32(candidateWidth), TruncateToInt32(boxHeight.ToDouble())};
    }
    // Equal aspects take both targets as they are. Unordered aspects (not-a-number, only from a zero
    // size or a box without sides) land here too, which keeps the result defined.
    return {TruncateToInt32(boxWidth.ToDouble()), TruncateToInt32(boxHeight.ToDouble())};
}

NewSize ExactBoxRule(int64_t targetWidth, int64_t targetHeight) {
    return {TruncateToInt32(targetWidth), TruncateToInt32(targetHeight)};
}

NewSize PercentRule(int64_t w, int64_t h, double widthPercent, double heightPercent) {
    // The double nearest to one hundredth, carried in extended form (not the extended 0.01L).
    const ExtendedFloat hundredth = ExtendedFloat::FromDouble(0.01);
    const double newWidth = ((Extended(w) * ExtendedFloat::FromDouble(widthPercent)) * hundredth).ToDouble();
    const double newHeight =
        ((Extended(h) * ExtendedFloat::FromDouble(heightPercent)) * hundredth).ToDouble();
    return {TruncateToInt32(newWidth), TruncateToInt32(newHeight)};
}

NewSize LimitNewSize(NewSize ruled, int64_t w, int64_t h, ResizeLimit limit) {
    const bool larger = ruled.width > w || ruled.height > h;
    const bool smaller = ruled.width < w || ruled.height < h;
    if ((limit == ResizeLimit::ShrinkOnly && larger) || (limit == ResizeLimit::EnlargeOnly && smaller))
        return {TruncateToInt32(w), TruncateToInt32(h)};
    return ruled;
}

NewSize NewSizeWhenAdded(uint32_t w, uint32_t h, const ResizeValues& values) {
    if (values.percentMode) {
        return PercentRule(w, h, values.widthPercent, values.heightPercent);
    }
    return BoxFitRule(w, h, static_cast<uint32_t>(values.targetWidth),
                      static_cast<uint32_t>(values.targetHeight));
}

NewSize NewSizeAtRecalculation(int32_t w, int32_t h, const ResizeValues& values) {
    if (values.percentMode) {
        return PercentRule(w, h, values.widthPercent, values.heightPercent);
    }
    if (values.keepProportions) {
        return BoxFitRule(w, h, values.targetWidth, values.targetHeight);
    }
    return ExactBoxRule(values.targetWidth, values.targetHeight);
}

} // namespace zorvanta
