#pragma once

// The colours of a new file: sRGB from the photo's embedded profile, 8 bits, transparent pixels, the
// grayscale model and, for formats without alpha, transparency put on white.

#include <vips/vips8>

namespace zorvanta {

// The scaled picture as 8-bit sRGB: 3 bands, or 4 when it has alpha. An embedded RGB profile is converted
// to sRGB (a CMYK source has already gone through colour management on its way to RGB); any other
// profile, or one that can't be read, is ignored and the pixels are taken as sRGB.
vips::VImage ToSrgb8(vips::VImage picture, bool sourceWasCmyk);

// The last colour step, region by region over the output of ToSrgb8: a fully transparent pixel becomes
// transparent black whatever colour the file keeps under it; with `grayscale` every pixel goes through the
// grayscale model (GrayscalePixel, which makes it opaque); without `keepAlpha` a pixel that is still not
// opaque is put on white and the result has 3 bands. An opaque picture without grayscale passes as it is.
vips::VImage FinishColours(const vips::VImage& srgb8, bool grayscale, bool keepAlpha);

} // namespace zorvanta
