#include "imaging/PhotoPipeline.h"

#include "imaging/Colour.h"
#include "imaging/Orientation.h"

#include <new>

namespace zorvanta {

vips::VImage DrawPhoto(const Image& source, const DrawOptions& options) {
    const int orientation = source.Orientation();
    const bool swapped = SwapsSides(orientation);
    const vips::VImage stored = ScaleSource(source, swapped ? options.height : options.width,
                                            swapped ? options.width : options.height, options.mode);
    const bool cmyk = stored.interpretation() == VIPS_INTERPRETATION_CMYK;
    const vips::VImage shown = Orient(stored, orientation);
    const vips::VImage picture = FinishColours(ToSrgb8(shown, cmyk), options.grayscale, options.keepAlpha);
    return picture.copy(vips::VImage::option()
                            ->set("xres", source.HorizontalResolution() / 25.4)
                            ->set("yres", source.VerticalResolution() / 25.4));
}

Status UseDrawnPhoto(const Image& source, const DrawOptions& options,
                     const std::function<Status(const DrawPicture& draw)>& use) {
    const DrawPicture draw = [&] { return DrawPhoto(source, options); };
    try {
        try {
            return use(draw);
        } catch (const vips::VError& error) {
            if (StatusOfDecodeError(error) == Status::OutOfMemory || !source.ForgiveHarmlessJpegWarnings())
                throw;
            return use(draw);
        }
    } catch (const vips::VError& error) {
        return StatusOfDecodeError(error);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

} // namespace zorvanta
