#pragma once

// Scaling a photo to its new size: the decoder's DCT scale, the kernels' exact resize and nearest
// neighbour's choice of real source pixels.

#include "imaging/SourceImage.h"

#include <vector>
#include <vips/vips8>

namespace zorvanta {

enum class InterpolationMode { NearestNeighbor, HighQualityBilinear, HighQualityBicubic };

// The least resize a JPEG decoded at a reduced DCT scale leaves to the kernel. Measured against a float
// Lanczos resize of the full decode (20 MP photos and smooth and detailed test pictures, bicubic):
// whenever at least 1.5 x of resize is left, a 1/4 decode where 1/2 would do costs under 0.2 dB PSNR and
// under 0.002 SSIM, which no eye sees, and saves most of the decode; at 1.25 x the loss passes 0.5 dB and
// at about 1 x it is over 2 dB, visibly softer. 1.6 keeps a margin over the measured knee.
inline constexpr double kMinResizeLeft = 1.6;

// The DCT scale to decode a JPEG of sourceW x sourceH at for a new size of width x height (both in the
// file's own orientation): the largest shrink of 8, 4 and 2 that leaves at least kMinResizeLeft of resize
// in both directions, else 1.
int JpegDecodeShrink(int sourceW, int sourceH, int width, int height);

// The source pixel under each of n output pixels' centres along an axis of m source pixels,
// floor((i + 0.5) * m / n), in exact integer arithmetic. A flipped axis (EXIF orientation) is sampled
// in the shown picture's direction, so that ties fall the same way whatever the orientation.
std::vector<int> NearestIndices(int n, int m, bool flipped);

// The photo decoded and scaled to width x height in the file's own orientation, with the method's
// kernel (pixel centres aligned, enlarging as well as shrinking; alpha-weighted, so that transparent
// pixels don't bleed into edges) or, for nearest neighbour, the real source pixel under each new pixel's
// centre. The pixels keep the decoder's format, bands and colour space.
vips::VImage ScaleSource(const Image& source, int width, int height, InterpolationMode mode);

} // namespace zorvanta
