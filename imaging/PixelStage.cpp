#include "imaging/PixelStage.h"

#include <exception>
#include <memory>

namespace zorvanta {
namespace {

// What a stage keeps while its image lives: the input (held, so that it outlives every region on it) and
// the fill function.
struct Stage {
    vips::VImage in;
    RegionFill fill;
};

int Generate(VipsRegion* out, void* seq, void*, void* stage, gboolean*) {
    try {
        return static_cast<Stage*>(stage)->fill(out, static_cast<VipsRegion*>(seq)) ? 0 : -1;
    } catch (const std::exception& error) {
        vips_error("zorvanta", "%s", error.what());
        return -1;
    }
}

} // namespace

vips::VImage PixelStage(const vips::VImage& in, int width, int height, int bands, VipsBandFormat format,
                        RegionFill fill) {
    VipsImage* out = vips_image_new();
    auto stage = std::make_unique<Stage>(Stage{in, std::move(fill)});
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in.get_image(), nullptr) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = width;
    out->Ysize = height;
    out->Bands = bands;
    out->BandFmt = format;
    // The stage goes with the image.
    g_object_set_data_full(G_OBJECT(out), "zorvanta-stage", stage.get(),
                           [](gpointer p) { delete static_cast<Stage*>(p); });
    Stage* const kept = stage.release();
    if (vips_image_generate(out, vips_start_one, Generate, vips_stop_one, kept->in.get_image(), kept) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

} // namespace zorvanta
