#pragma once

// Drawing a photo into a bitmap: the preview's way, and the drawing context the window's code knows.

#include "imaging/Bitmap.h"
#include "imaging/PhotoPipeline.h"
#include "imaging/SourceImage.h"

#include <vips/vips8>

namespace zorvanta {

// The pixels of a drawn picture (DrawPhoto: 8-bit sRGB, 3 or 4 bands) as a new bitmap at the picture's
// resolution. Throws vips::VError when the decode fails on the way.
Status PictureToBitmap(const vips::VImage& picture, Bitmap& out);

// A drawing context on a bitmap. DrawImage draws the whole source scaled into the rectangle, through
// DrawPhoto: the work sized to the result, nearest neighbour taking the real source pixel under each
// target pixel's centre, pixel centres aligned for every method, fully transparent pixels as transparent
// black. The drawn pixels replace the rectangle's pixels (alpha kept); parts outside the bitmap are
// clipped.
class Graphics {
public:
    explicit Graphics(Bitmap& target) : target_(target) {}
    void SetInterpolationMode(InterpolationMode mode) { mode_ = mode; }
    InterpolationMode GetInterpolationMode() const { return mode_; }
    Status DrawImage(const Image& source, int x, int y, int width, int height);

private:
    Bitmap& target_;
    InterpolationMode mode_ = InterpolationMode::HighQualityBilinear;
};

} // namespace zorvanta
