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

} // namespace

NewSize BoxFitRule(int64_t w, int64_t h, int64_t targetWidth, int64_t targetHeight) {
    const double candidateHeight = (Extended(h) / (Extended(w) / Extended(targetWidth))).ToDouble();
    const double candidateWidth = (Extended(w) / (Extended(h) / Extended(targetHeight))).ToDouble();
    const double photoAspect = (Extended(w) / Extended(h)).ToDouble();
    const double boxAspect = (Extended(targetWidth) / Extended(targetHeight)).ToDouble();
    if (photoAspect > boxAspect) {
        return {TruncateToInt32(targetWidth), TruncateToInt32(candidateHeight)};
    }
    if (photoAspect < boxAspect) {
        return {TruncateToInt32(candidateWidth), TruncateToInt32(targetHeight)};
    }
    // Equal aspects take both targets as they are. Unordered aspects (not-a-number, only from a zero
    // size) land here too, which keeps the result defined.
    return {TruncateToInt32(targetWidth), TruncateToInt32(targetHeight)};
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
