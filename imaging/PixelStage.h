#pragma once

// A step of our own inside a libvips pipeline: an image computed region by region from another, as libvips'
// own operations are, so that a photo streams from the decoder to the encoder without a whole-image copy.

#include <functional>
#include <vips/vips8>

namespace zorvanta {

// Fills `out` (its valid rectangle) from `in`, a region on the stage's input that the function prepares
// itself with vips_region_prepare. Returns false when that fails (a damaged file met on the way). Called on
// libvips' worker threads, for different regions at once.
using RegionFill = std::function<bool(VipsRegion* out, VipsRegion* in)>;

// The stage over `in`: width x height pixels of `bands` bands of `format`, with the input's other fields
// and metadata.
vips::VImage PixelStage(const vips::VImage& in, int width, int height, int bands, VipsBandFormat format,
                        RegionFill fill);

} // namespace zorvanta
