#pragma once

// Scaling a photo to its new size: the decoder's DCT scale, the kernels' exact resize and nearest
// neighbour's choice of real source pixels.

#include "imaging/SourceImage.h"

#include <vector>
#include <vips/vips8>

namespace zorvanta {

enum class InterpolationMode { NearestNeighbor, HighQualityBilinear, HighQualityBicubic };

// The least resize a JPEG decoded at a reduced DCT scale must leave to the kernel. Measured on camera
// photos (20 MP and 13 MP at 1/4 against 1/2, 18 MP at 1/8 against 1/4), bicubic, written as JPEG q90,
// against a float Lanczos3 resize of the full decode: with 1.6 x of resize left the smaller decode costs
// 0.5 to 1.9 dB PSNR and at most 0.0017 SSIM at 1/4 (at 2 x, the old rule, already -0.1 to 1.3 dB), 1.8 dB
// and 0.012 SSIM at 1/8; below 1.4 x the loss climbs fast (2.6 dB at 1.02 x, visibly softer). 1.6 keeps
// the decode small for most large photos and stays above that knee.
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
// kernel (pixel centres aligned, enlarging as well as shrinking, and where the full decode puts them when a
// JPEG is decoded smaller; alpha-weighted, so that transparent pixels don't bleed into edges) or, for nearest
// neighbour, the real source pixel under each new pixel's centre. The pixels keep the decoder's format, bands
// and colour space.
vips::VImage ScaleSource(const Image& source, int width, int height, InterpolationMode mode);

} // namespace zorvanta
