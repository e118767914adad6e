#include "imaging/Grayscale.h"

#include <algorithm>
#include <cmath>

namespace zorvanta {
namespace {

// Nearest integer, a half going to the even neighbour.
int RoundHalfEven(double v) {
    const double lower = std::floor(v);
    const double diff = v - lower;
    if (diff > 0.5)
        return static_cast<int>(lower) + 1;
    if (diff < 0.5)
        return static_cast<int>(lower);
    const int l = static_cast<int>(lower);
    return (l % 2 == 0) ? l : l + 1;
}

int Fit(double x) {
    return x > kRgbMax ? kRgbMax : RoundHalfEven(x);
}

} // namespace

Hls ColorRgbToHls(Rgb rgb) {
    const double r = rgb.red, g = rgb.green, b = rgb.blue;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double lum = ((mx + mn) * kHlsMax + kRgbMax) / (2.0 * kRgbMax);
    if (mx == mn)
        return {kUndefinedHue, RoundHalfEven(lum), 0};
    const double sat = lum <= kHlsMax / 2.0 ? ((mx - mn) * kHlsMax + (mx + mn) / 2) / (mx + mn)
                                            : ((mx - mn) * kHlsMax + (2.0 * kRgbMax - mx - mn) / 2) /
                                                  (2.0 * kRgbMax - mx - mn);
    const double span = mx - mn;
    const double rd = ((mx - r) * (kHlsMax / 6.0) + span / 2) / span;
    const double gd = ((mx - g) * (kHlsMax / 6.0) + span / 2) / span;
    const double bd = ((mx - b) * (kHlsMax / 6.0) + span / 2) / span;
    double hue;
    if (r == mx)
        hue = bd - gd;
    else if (g == mx)
        hue = kHlsMax / 3.0 + rd - bd;
    else
        hue = 2.0 * kHlsMax / 3.0 + gd - rd;
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    return {RoundHalfEven(hue), RoundHalfEven(lum), RoundHalfEven(sat)};
}

Rgb ColorHlsToRgb(Hls hls) {
    const double l = hls.luminance, s = hls.saturation;
    if (hls.saturation == 0) {
        const int v = Fit(l * kRgbMax / kHlsMax);
        return {v, v, v};
    }
    const double m2 = l <= kHlsMax / 2.0 ? (l * (s + kHlsMax) + kHlsMax / 2.0) / kHlsMax
                                         : l + s - (l * s + kHlsMax / 2.0) / kHlsMax;
    const double m1 = 2 * l - m2;
    const auto part = [m1, m2](double h) {
        if (h < 0)
            h += kHlsMax;
        if (h > kHlsMax)
            h -= kHlsMax;
        double v;
        if (h < kHlsMax / 6.0)
            v = m1 + ((m2 - m1) * h + kHlsMax / 12.0) / (kHlsMax / 6.0);
        else if (h < kHlsMax / 2.0)
            v = m2;
        else if (h < 2.0 * kHlsMax / 3.0)
            v = m1 + ((m2 - m1) * (2.0 * kHlsMax / 3.0 - h) + kHlsMax / 12.0) / (kHlsMax / 6.0);
        else
            v = m1;
        return RoundHalfEven(v);
    };
    const auto channel = [](int p) {
        return Fit((static_cast<double>(p) * kRgbMax + kHlsMax / 2.0) / kHlsMax);
    };
    const double h = hls.hue;
    return {channel(part(h + kHlsMax / 3.0)), channel(part(h)), channel(part(h - kHlsMax / 3.0))};
}

std::uint32_t GrayscalePixel(std::uint32_t argb) {
    Hls hls = ColorRgbToHls({RedOf(argb), GreenOf(argb), BlueOf(argb)});
    hls.saturation = 1;
    const Rgb out = ColorHlsToRgb(hls);
    return MakeArgb(255, out.red, out.green, out.blue);
}

} // namespace zorvanta
