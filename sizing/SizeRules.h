#pragma once

#include <cstdint>
#include <optional>

namespace zorvanta {

// The resize values held by the main window, with the size mode and keep-proportions switch as read from
// their controls at the moment a rule is chosen.
struct ResizeValues {
    int32_t targetWidth = 100;
    int32_t targetHeight = 100;
    double widthPercent = 100.0;
    double heightPercent = 100.0;
    bool percentMode = false;    // false: given dimensions ("Podane wymiary"); true: "Procent oryginału"
    bool keepProportions = true; // "Zachowanie proporcji"
};

struct NewSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const NewSize&) const = default;
};

// The three rules. Integer inputs are passed as 64-bit integers, so that each call site can give them as
// unsigned or signed 32-bit values. Arithmetic is in the x87's 80-bit extended format, emulated exactly
// (ExtendedFloat), so every architecture gives the same sizes; a quotient or product is rounded to a
// double only where it is stored as one; results are truncated toward zero, and saturate at the ends of
// the signed 32-bit range (not-a-number gives 0).
//
// The box-fit rule may leave out one side of the box (the command line's "--size 800" and "--size x600"):
// that side is no limit. It is computed as an infinite target through the very same steps, so the
// quotients through it come out as 0 and infinity and the given side decides; the new size on the other
// side is the candidate the rule computes anyway, rounded exactly as with a full box. With both sides left
// out the box has no limit at all and the result saturates.
NewSize BoxFitRule(int64_t w, int64_t h, std::optional<int64_t> targetWidth,
                   std::optional<int64_t> targetHeight);
NewSize ExactBoxRule(int64_t targetWidth, int64_t targetHeight);
NewSize PercentRule(int64_t w, int64_t h, double widthPercent, double heightPercent);

// Which new sizes a photo takes from a rule; a photo whose new size the limit refuses keeps its own size.
enum class ResizeLimit {
    None,        // any new size
    ShrinkOnly,  // only one no larger than the photo on either side: no side is ever made larger
    EnlargeOnly, // only one no smaller than the photo on either side: no side is ever made smaller
};

// The rule's new size `ruled` of a w x h photo as the limit lets it through, else the photo's own size.
NewSize LimitNewSize(NewSize ruled, int64_t w, int64_t h, ResizeLimit limit);

// The rule chosen when a photo is added: box-fit in given-dimensions mode whatever keep-proportions says,
// percent in percent mode. Sizes and targets enter as unsigned 32-bit values.
NewSize NewSizeWhenAdded(uint32_t w, uint32_t h, const ResizeValues& values);

// The rule chosen at recalculation: in given-dimensions mode box-fit with keep-proportions on, exact-box
// with it off; percent in percent mode. Sizes and targets enter as signed 32-bit values.
NewSize NewSizeAtRecalculation(int32_t w, int32_t h, const ResizeValues& values);

} // namespace zorvanta
