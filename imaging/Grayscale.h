#pragma once

// The HLS colour model (hue, luminance and saturation each on 0..240, undefined hue 160) and the grayscale
// model of one pixel, which the colour step (FinishColours) runs over every pixel of a render.

#include "imaging/Bitmap.h"

namespace zorvanta {

struct Hls {
    int hue = 0;
    int luminance = 0;
    int saturation = 0;
    bool operator==(const Hls&) const = default;
};

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr int kHlsMax = 240;
inline constexpr int kRgbMax = 255;
inline constexpr int kUndefinedHue = 160;

// Red, green and blue in 0..255 to HLS, worked in double precision, halves rounded to even.
Hls ColorRgbToHls(Rgb rgb);
// HLS in 0..240 back to red, green and blue.
Rgb ColorHlsToRgb(Hls hls);

// One pixel of the grayscale pass: HLS of the colour, back to RGB with the saturation set to 1 (which keeps
// a trace of the hue), fully opaque.
std::uint32_t GrayscalePixel(std::uint32_t argb);

} // namespace zorvanta
