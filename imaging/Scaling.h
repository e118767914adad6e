#pragma once

// Scaling a photo to its new size: the decoder's DCT scale, the kernels' exact resize and nearest
// neighbour's choice of real source pixels.

#include "imaging/SourceImage.h"

#include <vector>
#include <vips/vips8>

namespace zorvanta {

enum class InterpolationMode { NearestNeighbor, HighQualityBilinear, HighQualityBicubic };

// The least resize a JPEG decoded at a reduced DCT scale must leave to the kernel: twice the new size on
// both axes. Chosen with the benchmark's quality guard (each corpus photo's JPEG q90 and PNG output against
// a float Lanczos-3 resize of the full decode, compared with what the Pillow pool loses; bench/run.sh guard):
// at 2 every photo stays within the guard (worst: 0.0008 JPEG SSIM below Pillow); at 1.8 a 3088 x 2056 photo
// fitted into 800 x 600 decodes at 1/2 with 1.93 x left and loses 0.0029 JPEG SSIM against Pillow, beyond the
// guard's 0.002; at 1.6 a 5640 x 3172 photo decodes at 1/4 with 1.76 x left and loses 0.0081 JPEG and 0.0086
// PNG SSIM. Below 2 the loss follows the photo's fine detail more than the factor, so no smaller factor
// holds for photos the corpus doesn't have.
inline constexpr double kMinResizeLeft = 2.0;

// The DCT scale to decode a JPEG of sourceW x sourceH at for a new size of width x height (both in the
// file's own orientation): the largest shrink of 8, 4 and 2 that leaves at least kMinResizeLeft of resize
// in both directions, else 1.
int JpegDecodeShrink(int sourceW, int sourceH, int width, int height);

// The source pixel under each of n output pixels' centres along an axis of m source pixels,
// floor((i + 0.5) * m / n), in exact integer arithmetic. A flipped axis (EXIF orientation) is sampled
// in the shown picture's direction, so that ties fall the same way whatever the orientation.
std::vector<int> NearestIndices(int n, int m, bool flipped);

// The photo decoded and scaled to width x height in the file's own orientation, with the method's
// kernel (pixel centres aligned, enlarging as well as shrinking, and where the full decode puts them when a
// JPEG is decoded smaller; alpha-weighted, so that transparent pixels don't bleed into edges) or, for nearest
// neighbour, the real source pixel under each new pixel's centre. The pixels keep the decoder's format, bands
// and colour space.
vips::VImage ScaleSource(const Image& source, int width, int height, InterpolationMode mode);

} // namespace zorvanta
