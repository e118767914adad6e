#pragma once

// A photo's way from its decoder to the picture an encoder or a bitmap takes, as one libvips pipeline:
// the decode at the scale the resize allows, the scaling, the EXIF orientation, the colours. Nothing is
// held whole on the way but what a step can't do without (a progressive JPEG's coefficients in the
// decoder, a turned picture at its new size).

#include "imaging/Scaling.h"
#include "imaging/SourceImage.h"

#include <functional>
#include <vips/vips8>

namespace zorvanta {

struct DrawOptions {
    int width = 0; // the new size of the shown (oriented) picture, at least 1
    int height = 0;
    InterpolationMode mode = InterpolationMode::HighQualityBicubic;
    bool grayscale = false;
    bool keepAlpha = true; // false: transparency is put on white (for formats without alpha)
};

// The picture of the loaded source at the new size: 8-bit sRGB, 3 bands, or 4 when it keeps an alpha;
// fully transparent pixels transparent black; the source's resolution (see Image). Built lazily: its
// pixels are decoded as they are read, in one pass, and a decode failure is thrown (vips::VError) then.
vips::VImage DrawPhoto(const Image& source, const DrawOptions& options);

// Makes the picture of a photo (DrawPhoto), anew at each call: a drawn picture can be read only once.
using DrawPicture = std::function<vips::VImage()>;

// Hands `use` the way to draw the photo's picture (DrawPhoto); `use` reads its pixels (into a bitmap,
// through an encoder) and gives its own status, which this returns. A decode failure met on the way gives its
// status (CorruptImage, or OutOfMemory when a decoder could not get its memory); a JPEG whose failure proves
// to be a harmless libjpeg warning (Image::ForgiveHarmlessJpegWarnings) is drawn and used once more.
Status UseDrawnPhoto(const Image& source, const DrawOptions& options,
                     const std::function<Status(const DrawPicture& draw)>& use);

} // namespace zorvanta
