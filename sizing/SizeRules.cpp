#include "sizing/SizeRules.h"

#include <cmath>
#include <limits>

namespace zorvanta {

namespace {

// Truncation toward zero, saturating instead of overflowing for results beyond the 32-bit range.
int32_t TruncateToInt32(long double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const long double truncated = std::trunc(value);
    if (truncated >= static_cast<long double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (truncated <= static_cast<long double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(truncated);
}

// A result that the rules keep as a double: rounded once from the extended value.
double StoredAsDouble(long double value) {
    return static_cast<double>(value);
}

} // namespace

NewSize BoxFitRule(long double w, long double h, long double targetWidth, long double targetHeight) {
    const double candidateHeight = StoredAsDouble(h / (w / targetWidth));
    const double candidateWidth = StoredAsDouble(w / (h / targetHeight));
    const double photoAspect = StoredAsDouble(w / h);
    const double boxAspect = StoredAsDouble(targetWidth / targetHeight);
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

NewSize ExactBoxRule(long double targetWidth, long double targetHeight) {
    return {TruncateToInt32(targetWidth), TruncateToInt32(targetHeight)};
}

NewSize PercentRule(long double w, long double h, double widthPercent, double heightPercent) {
    // The double nearest to one hundredth, carried in extended form (not the extended 0.01L).
    const long double hundredth = static_cast<long double>(0.01);
    const double newWidth = StoredAsDouble((w * static_cast<long double>(widthPercent)) * hundredth);
    const double newHeight = StoredAsDouble((h * static_cast<long double>(heightPercent)) * hundredth);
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
