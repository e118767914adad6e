#include "imaging/Scaling.h"

#include "imaging/Orientation.h"
#include "imaging/PixelStage.h"

#include <algorithm>
#include <cstring>

namespace zorvanta {

int JpegDecodeShrink(int sourceW, int sourceH, int width, int height) {
    for (int shrink : {8, 4, 2})
        if (sourceW / shrink >= kMinResizeLeft * width && sourceH / shrink >= kMinResizeLeft * height)
            return shrink;
    return 1;
}

std::vector<int> NearestIndices(int n, int m, bool flipped) {
    std::vector<int> indices(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int shown = flipped ? n - 1 - i : i;
        const auto index =
            static_cast<int>((2 * static_cast<std::int64_t>(shown) + 1) * m / (2 * std::int64_t{n}));
        indices[static_cast<std::size_t>(i)] = flipped ? m - 1 - index : index;
    }
    return indices;
}

namespace {

// Nearest neighbour as a stage of the pipeline: each new row copies the picked pixels of one source row,
// and the rows are asked for in order, so a sequential decoder streams.
vips::VImage SampleNearest(const vips::VImage& in, int width, int height, bool flipsColumns, bool flipsRows) {
    const std::vector<int> columns = NearestIndices(width, in.width(), flipsColumns);
    const std::vector<int> rows = NearestIndices(height, in.height(), flipsRows);
    const std::size_t pixelBytes = VIPS_IMAGE_SIZEOF_PEL(in.get_image());
    return PixelStage(in, width, height, in.bands(), in.format(), [=](VipsRegion* out, VipsRegion* source) {
        const VipsRect& r = out->valid;
        const int first = columns[r.left], last = columns[r.left + r.width - 1];
        for (int y = r.top; y < r.top + r.height; ++y) {
            VipsRect row{first, rows[y], last - first + 1, 1};
            if (vips_region_prepare(source, &row) != 0)
                return false;
            VipsPel* o = VIPS_REGION_ADDR(out, r.left, y);
            for (int x = r.left; x < r.left + r.width; ++x, o += pixelBytes)
                std::memcpy(o, VIPS_REGION_ADDR(source, columns[x], rows[y]), pixelBytes);
        }
        return true;
    });
}

// Resizes with the kernel to exactly width x height, pixel centres aligned in both directions: libvips'
// reduce is centre-aligned when shrinking, but its enlargement is not, so an enlarged axis goes through an
// affine transform whose offsets map output centre X + 0.5 to input centre x + 0.5.
vips::VImage ResizeCentred(vips::VImage in, int width, int height, InterpolationMode mode) {
    const bool linear = mode == InterpolationMode::HighQualityBilinear;
    const double hscale = static_cast<double>(width) / in.width();
    const double vscale = static_cast<double>(height) / in.height();
    if (hscale < 1.0 || vscale < 1.0) {
        in = in.resize(std::min(hscale, 1.0),
                       vips::VImage::option()
                           ->set("vscale", std::min(vscale, 1.0))
                           ->set("kernel", linear ? VIPS_KERNEL_LINEAR : VIPS_KERNEL_CUBIC));
    }
    if (hscale > 1.0 || vscale > 1.0) {
        in = in.affine(
            {static_cast<double>(width) / in.width(), 0.0, 0.0, static_cast<double>(height) / in.height()},
            vips::VImage::option()
                ->set("interpolate", vips::VInterpolate::new_from_name(linear ? "bilinear" : "bicubic"))
                ->set("idx", 0.5)
                ->set("idy", 0.5)
                ->set("odx", -0.5)
                ->set("ody", -0.5)
                ->set("oarea", std::vector<int>{0, 0, width, height})
                ->set("extend", VIPS_EXTEND_COPY)
                ->set("premultiplied", true));
    }
    return in;
}

vips::VImage ResizeWithKernel(vips::VImage in, int width, int height, InterpolationMode mode) {
    if (in.width() == width && in.height() == height)
        return in;
    const bool alpha = in.has_alpha();
    const VipsBandFormat format = in.format();
    // Interpolating colours weighted by their alpha keeps transparent pixels from bleeding into edges.
    if (alpha)
        in = in.premultiply();
    vips::VImage scaled = ResizeCentred(in, width, height, mode);
    if (alpha)
        scaled = scaled.unpremultiply().rint().cast(format);
    // libvips may round the size one pixel away; the new size is exact.
    if (scaled.width() != width || scaled.height() != height)
        scaled = scaled.embed(0, 0, width, height, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return scaled;
}

// A JPEG decoded at 1/shrink, resized to width x height as the stored picture of sourceW x sourceH maps
// onto it. libjpeg's pixel i covers stored pixels [i * shrink, (i + 1) * shrink), and libvips drops a
// side's last partial one (3391 rows give 1695 at 1/2, not 1695.5): a resize by the decoded size would
// stretch the rest over the new size and put the far edge up to shrink - 1 stored pixels out. So the scale
// is the stored size's, width * shrink / sourceW. libvips' reduce centres its result on its input when the
// sizes don't divide, which would shift every pixel; extended by its edge pixels (as any kernel extends an
// edge) to sourceW x sourceH, the picture reduces to exactly width * shrink x height * shrink, of which only
// the corner of the new size is read. Rows go first: extending a picture downward refers to the decoder's
// own rows, sideways it copies every row, the fewer the better.
vips::VImage ResizeShrunkDecode(const vips::VImage& decoded, int sourceW, int sourceH, int shrink, int width,
                                int height, InterpolationMode mode) {
    const auto edges = [] { return vips::VImage::option()->set("extend", VIPS_EXTEND_COPY); };
    const vips::VImage rows = ResizeWithKernel(decoded.embed(0, 0, decoded.width(), sourceH, edges()),
                                               decoded.width(), height * shrink, mode)
                                  .crop(0, 0, decoded.width(), height);
    return ResizeWithKernel(rows.embed(0, 0, sourceW, height, edges()), width * shrink, height, mode)
        .crop(0, 0, width, height);
}

} // namespace

vips::VImage ScaleSource(const Image& source, int width, int height, InterpolationMode mode) {
    const int orientation = source.Orientation();
    if (mode == InterpolationMode::NearestNeighbor)
        return SampleNearest(source.Decode(), width, height, FlipsStoredColumns(orientation),
                             FlipsStoredRows(orientation));
    const bool swapped = SwapsSides(orientation);
    const int sourceW = swapped ? source.Height() : source.Width();
    const int sourceH = swapped ? source.Width() : source.Height();
    const int shrink =
        source.Format() == SourceFormat::Jpeg ? JpegDecodeShrink(sourceW, sourceH, width, height) : 1;
    if (shrink == 1)
        return ResizeWithKernel(source.Decode(), width, height, mode);
    return ResizeShrunkDecode(source.Decode(shrink), sourceW, sourceH, shrink, width, height, mode);
}

} // namespace zorvanta
