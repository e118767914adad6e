#include "imaging/Colour.h"

#include "imaging/Bitmap.h"
#include "imaging/Grayscale.h"
#include "imaging/PixelStage.h"

#include <cstring>

namespace zorvanta {
namespace {

// Converts the RGB(A) pixels to sRGB through the profile the source embeds. Only an RGB profile applies
// (its header names the colour space at byte 16). libvips checks the profile when the transform is built,
// so a bad one fails here and not during the decode.
vips::VImage FromEmbeddedProfileToSrgb(const vips::VImage& rgb, bool sourceWasCmyk) {
    if (sourceWasCmyk || rgb.get_typeof(VIPS_META_ICC_NAME) != VIPS_TYPE_BLOB)
        return rgb;
    std::size_t size = 0;
    const auto* profile = static_cast<const unsigned char*>(rgb.get_blob(VIPS_META_ICC_NAME, &size));
    if (profile == nullptr || size < 128 || std::memcmp(profile + 16, "RGB ", 4) != 0)
        return rgb;
    try {
        return rgb.icc_transform("srgb", vips::VImage::option()
                                             ->set("embedded", true)
                                             ->set("intent", VIPS_INTENT_RELATIVE)
                                             ->set("depth", 8));
    } catch (const vips::VError&) {
        vips_error_clear();
        return rgb;
    }
}

// Any decoded picture as 8-bit sRGB, 3 bands or 4 with alpha.
vips::VImage ToRgb8(vips::VImage img) {
    if (img.interpretation() != VIPS_INTERPRETATION_sRGB) {
        try {
            img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        } catch (const vips::VError&) {
            // An interpretation libvips can't convert (multiband): take the bands as they are.
            vips_error_clear();
        }
    }
    if (img.format() != VIPS_FORMAT_UCHAR)
        img = img.cast(VIPS_FORMAT_UCHAR);
    switch (img.bands()) {
    case 1:
        return img.bandjoin({img, img});
    case 2: {
        const vips::VImage grey = img.extract_band(0);
        return grey.bandjoin({grey, grey, img.extract_band(1)});
    }
    case 3:
    case 4:
        return img;
    default:
        return img.extract_band(0, vips::VImage::option()->set("n", 3));
    }
}

} // namespace

vips::VImage ToSrgb8(vips::VImage picture, bool sourceWasCmyk) {
    return ToRgb8(FromEmbeddedProfileToSrgb(ToRgb8(std::move(picture)), sourceWasCmyk));
}

vips::VImage FinishColours(const vips::VImage& srgb8, bool grayscale, bool keepAlpha) {
    const int inBands = srgb8.bands();
    const bool alpha = inBands == 4;
    if (!alpha && !grayscale)
        return srgb8;
    const int outBands = alpha && keepAlpha && !grayscale ? 4 : 3;
    return PixelStage(srgb8, srgb8.width(), srgb8.height(), outBands, VIPS_FORMAT_UCHAR,
                      [=](VipsRegion* out, VipsRegion* in) {
                          const VipsRect& r = out->valid;
                          if (vips_region_prepare(in, &r) != 0)
                              return false;
                          for (int y = r.top; y < r.top + r.height; ++y) {
                              const VipsPel* p = VIPS_REGION_ADDR(in, r.left, y);
                              VipsPel* o = VIPS_REGION_ADDR(out, r.left, y);
                              for (int x = 0; x < r.width; ++x, p += inBands, o += outBands) {
                                  const int a = alpha ? p[3] : 255;
                                  std::uint32_t c = a == 0 ? 0u : MakeArgb(a, p[0], p[1], p[2]);
                                  if (grayscale)
                                      c = GrayscalePixel(c);
                                  if (outBands == 4) {
                                      o[0] = RedOf(c), o[1] = GreenOf(c), o[2] = BlueOf(c), o[3] = AlphaOf(c);
                                      continue;
                                  }
                                  const int ca = AlphaOf(c);
                                  const auto onWhite = [ca](int v) {
                                      return static_cast<VipsPel>((v * ca + 255 * (255 - ca) + 127) / 255);
                                  };
                                  o[0] = onWhite(RedOf(c)), o[1] = onWhite(GreenOf(c)),
                                  o[2] = onWhite(BlueOf(c));
                              }
                          }
                          return true;
                      });
}

} // namespace zorvanta
