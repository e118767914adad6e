#include "imaging/ImagingLayer.h"

#include "imaging/AtomicFile.h"
#include "imaging/BmpHeader.h"
#include "imaging/Crc32.h"
#include "imaging/ImagingStartup.h"
#include "imaging/JpegDamage.h"
#include "imaging/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <unistd.h>
#include <vips/vips8>

namespace zorvanta {

struct Image::Header {
    vips::VImage image;
    bool consumed = false; // a sequential image can be read once; later draws open the file again
    // JPEG: any libjpeg warning fails the load, until the file is found to decode whole despite them.
    VipsFailOn jpegFailOn = VIPS_FAIL_ON_WARNING;
};

namespace {

SourceFormat SniffFormat(const unsigned char* b, std::size_t n) {
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return SourceFormat::Jpeg;
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0)
        return SourceFormat::Png;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
        return SourceFormat::Gif;
    if (n >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0 ||
                   std::memcmp(b, "II+\0", 4) == 0 || std::memcmp(b, "MM\0+", 4) == 0))
        return SourceFormat::Tiff;
    if (n >= 2 && b[0] == 'B' && b[1] == 'M')
        return SourceFormat::Bmp;
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
        return SourceFormat::Webp;
    if ((n >= 2 && b[0] == 0xFF && b[1] == 0x0A) ||
        (n >= 12 && std::memcmp(b, "\0\0\0\x0CJXL \r\n\x87\n", 12) == 0))
        return SourceFormat::Jxl;
    if (n >= 16 && std::memcmp(b + 4, "ftyp", 4) == 0) {
        // An ISO media file: HEIF or AVIF when the major brand or a compatible brand of its file type box
        // (as far as it lies in view) says so.
        const std::size_t boxEnd =
            std::min<std::size_t>(n, static_cast<std::size_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
        for (std::size_t at = 8; at + 4 <= boxEnd; at += 4) {
            for (const char* brand :
                 {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"})
                if (std::memcmp(b + at, brand, 4) == 0)
                    return SourceFormat::Heif;
            if (at == 8)
                at += 4; // the minor version between the major and the compatible brands
        }
    }
    return SourceFormat::None;
}

bool IsModernFormat(SourceFormat format) {
    return format == SourceFormat::Heif || format == SourceFormat::Webp || format == SourceFormat::Jxl;
}

// Reads the first bytes of the file to pick the loader; only the accepted formats get one. Only a
// regular file is read: a pipe, socket or device is no image.
Status ReadSignature(const std::string& path, unsigned char* buf, std::size_t size, std::size_t& got,
                     std::uint64_t& fileSize) {
    const RegularFile file = OpenRegularFile(path);
    switch (file.result) {
    case RegularFileOpen::Opened:
        break;
    case RegularFileOpen::NotRegular:
        return Status::UnknownImageFormat;
    case RegularFileOpen::AccessDenied:
        return Status::AccessDenied;
    case RegularFileOpen::NotFound:
        return Status::FileNotFound;
    }
    const ssize_t n = ::read(file.fd, buf, size);
    const int err = errno;
    ::close(file.fd);
    if (n < 0)
        return StatusFromErrno(err) == Status::AccessDenied ? Status::AccessDenied : Status::FileNotFound;
    got = static_cast<std::size_t>(n);
    fileSize = file.size;
    return Status::Ok;
}

vips::VOption* LoadOptions(VipsFailOn failOn = VIPS_FAIL_ON_ERROR) {
    // A truncated or damaged file is a failure, never a half-grey picture.
    return vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", failOn);
}

vips::VImage OpenWithLoader(SourceFormat format, const std::string& path, int jpegShrink = 1,
                            VipsFailOn jpegFailOn = VIPS_FAIL_ON_WARNING) {
    switch (format) {
    case SourceFormat::Jpeg:
        // libjpeg only warns of damaged image data ("premature end of data segment") and fills the rest
        // with grey, so for JPEG a warning is a failure too, unless JpegDecodesWhole cleared the file.
        return vips::VImage::jpegload(path.c_str(), LoadOptions(jpegFailOn)->set("shrink", jpegShrink));
    case SourceFormat::Png:
        return vips::VImage::pngload(path.c_str(), LoadOptions());
    case SourceFormat::Gif:
        return vips::VImage::gifload(path.c_str(), LoadOptions());
    case SourceFormat::Tiff:
        return vips::VImage::tiffload(path.c_str(), LoadOptions());
    case SourceFormat::Bmp:
        return vips::VImage::magickload(path.c_str(), LoadOptions());
    case SourceFormat::Heif:
        return vips::VImage::heifload(path.c_str(), LoadOptions());
    case SourceFormat::Webp:
        return vips::VImage::webpload(path.c_str(), LoadOptions());
    case SourceFormat::Jxl:
        return vips::VImage::jxlload(path.c_str(), LoadOptions());
    case SourceFormat::None:
        break;
    }
    throw vips::VError("no loader");
}

// Samples a pixel of a JPEG holds, in quarters: the two chroma planes of a 4:2:0 photo hold a quarter of
// the luma plane's samples each, those of a 4:2:2 (or 4:4:0) photo half.
std::uint64_t ChromaQuarterSamples(const vips::VImage& jpeg) {
    const std::uint64_t full = static_cast<std::uint64_t>(jpeg.bands()) * 4;
    if (jpeg.bands() < 3 || jpeg.get_typeof("jpeg-chroma-subsample") == 0)
        return full;
    const std::string subsample = jpeg.get_string("jpeg-chroma-subsample");
    if (subsample.rfind("4:2:0", 0) == 0)
        return full - 2 * 3;
    if (subsample.rfind("4:2:2", 0) == 0 || subsample.rfind("4:4:0", 0) == 0)
        return full - 2 * 2;
    return full;
}

bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// A resolution in pixels per mm as dots per inch, when it is a real one: libvips gives 1 pixel per mm to
// a picture that states none (and a JPEG without a density 72 dpi, without a "resolution-unit").
bool StatedDpi(double xres, double yres, double& dpiX, double& dpiY) {
    const auto sane = [](double perMm) { return std::isfinite(perMm) && perMm > 0.0 && perMm < 40'000.0; };
    if (!sane(xres) || !sane(yres) || (xres == 1.0 && yres == 1.0))
        return false;
    dpiX = xres * 25.4, dpiY = yres * 25.4;
    return true;
}

std::vector<unsigned char> BlobOf(const vips::VImage& image, const char* name) {
    if (image.get_typeof(name) != VIPS_TYPE_BLOB)
        return {};
    std::size_t size = 0;
    const auto* data = static_cast<const unsigned char*>(image.get_blob(name, &size));
    return data == nullptr ? std::vector<unsigned char>{} : std::vector<unsigned char>(data, data + size);
}

// Converts the RGB(A) pixels to sRGB through the profile the source embeds. A CMYK source has already gone
// through colour management on its way to RGB. Only an RGB profile applies (its header names the colour
// space at byte 16); any other profile, or one that can't be read, is ignored and the pixels are taken as
// sRGB. libvips checks the profile when the transform is built, so a bad one fails here and not during the
// decode.
vips::VImage FromEmbeddedProfileToSrgb(const vips::VImage& rgba, bool sourceWasCmyk) {
    if (sourceWasCmyk || rgba.get_typeof(VIPS_META_ICC_NAME) != VIPS_TYPE_BLOB)
        return rgba;
    std::size_t size = 0;
    const auto* profile = static_cast<const unsigned char*>(rgba.get_blob(VIPS_META_ICC_NAME, &size));
    if (profile == nullptr || size < 128 || std::memcmp(profile + 16, "RGB ", 4) != 0)
        return rgba;
    try {
        return rgba.icc_transform("srgb", vips::VImage::option()
                                              ->set("embedded", true)
                                              ->set("intent", VIPS_INTENT_RELATIVE)
                                              ->set("depth", 8));
    } catch (const vips::VError&) {
        return rgba;
    }
}

// Turns any decoded image into 8-bit sRGB with alpha (4 bands).
vips::VImage ToRgba8(vips::VImage img) {
    if (img.interpretation() != VIPS_INTERPRETATION_sRGB) {
        try {
            img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        } catch (const vips::VError&) {
            // An interpretation libvips can't convert (multiband): take the bands as they are.
        }
    }
    if (img.format() != VIPS_FORMAT_UCHAR)
        img = img.cast(VIPS_FORMAT_UCHAR);
    switch (img.bands()) {
    case 1:
        return img.bandjoin({img, img}).bandjoin_const({255});
    case 2: {
        const vips::VImage grey = img.extract_band(0);
        return grey.bandjoin({grey, grey, img.extract_band(1)});
    }
    case 3:
        return img.bandjoin_const({255});
    case 4:
        return img;
    default:
        return img.extract_band(0, vips::VImage::option()->set("n", 3)).bandjoin_const({255});
    }
}

// Where the pixel at (x, y) of the oriented picture lies in the stored (unrotated) picture.
void OrientedSource(int orientation, int storedW, int storedH, int x, int y, int& sx, int& sy) {
    switch (orientation) {
    case 2:
        sx = storedW - 1 - x, sy = y;
        break;
    case 3:
        sx = storedW - 1 - x, sy = storedH - 1 - y;
        break;
    case 4:
        sx = x, sy = storedH - 1 - y;
        break;
    case 5:
        sx = y, sy = x;
        break;
    case 6:
        sx = y, sy = storedH - 1 - x;
        break;
    case 7:
        sx = storedW - 1 - y, sy = storedH - 1 - x;
        break;
    case 8:
        sx = storedW - 1 - y, sy = x;
        break;
    default:
        sx = x, sy = y;
        break;
    }
}

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

} // namespace

// ---- Image ----

Image::Image(const std::string& path) : path_(path) {
    EnsureImagingInitialised();
    unsigned char sig[std::max<std::size_t>(kBmpHeadBytes, 64)] = {};
    std::size_t got = 0;
    std::uint64_t fileSize = 0;
    status_ = ReadSignature(path, sig, sizeof sig, got, fileSize);
    if (status_ != Status::Ok)
        return;
    format_ = SniffFormat(sig, got);
    if (format_ == SourceFormat::None || (IsModernFormat(format_) && !ModernFormatsAllowed())) {
        status_ = Status::UnknownImageFormat;
        return;
    }
    if (format_ == SourceFormat::Bmp) {
        // The BMP loader decodes everything at once, so the size comes from the file's headers themselves.
        const std::optional<BmpSize> size = ReadBmpSize(sig, got, fileSize);
        if (!size) {
            status_ = Status::CorruptImage;
            return;
        }
        width_ = size->width;
        height_ = size->height;
        StatedDpi(size->xPixelsPerMetre / 1000.0, size->yPixelsPerMetre / 1000.0, dpiX_, dpiY_);
        return;
    }
    try {
        header_ = std::make_unique<Header>();
        try {
            header_->image = OpenWithLoader(format_, path);
        } catch (const vips::VError&) {
            if (format_ != SourceFormat::Jpeg || !JpegDecodesWhole(path))
                throw;
            header_->jpegFailOn = VIPS_FAIL_ON_ERROR;
            header_->image = OpenWithLoader(format_, path, 1, header_->jpegFailOn);
        }
        width_ = header_->image.width();
        height_ = header_->image.height();
        if (header_->image.get_typeof(VIPS_META_ORIENTATION) != 0) {
            const int o = header_->image.get_int(VIPS_META_ORIENTATION);
            orientation_ = (o >= 1 && o <= 8) ? o : 1;
        }
        const vips::VImage& image = header_->image;
        if (format_ == SourceFormat::Jpeg && image.get_typeof("jpeg-multiscan") != 0 &&
            image.get_int("jpeg-multiscan") != 0)
            decodeMemory_ = static_cast<std::uint64_t>(image.width()) *
                            static_cast<std::uint64_t>(image.height()) * ChromaQuarterSamples(image) * 2 / 4;
        if (format_ != SourceFormat::Jpeg || image.get_typeof(VIPS_META_RESOLUTION_UNIT) != 0)
            StatedDpi(image.xres(), image.yres(), dpiX_, dpiY_);
        if (SwapsSides(orientation_)) {
            std::swap(width_, height_);
            std::swap(dpiX_, dpiY_);
        }
    } catch (const vips::VError&) {
        header_.reset();
        status_ = Status::CorruptImage;
    } catch (const std::bad_alloc&) {
        header_.reset();
        status_ = Status::OutOfMemory;
    }
}

PhotoMetadata Image::Metadata() const {
    PhotoMetadata metadata;
    if (status_ != Status::Ok || !header_)
        return metadata;
    metadata.exif = BlobOf(header_->image, VIPS_META_EXIF_NAME);
    metadata.xmp = BlobOf(header_->image, VIPS_META_XMP_NAME);
    metadata.iptc = BlobOf(header_->image, VIPS_META_IPTC_NAME);
    return metadata;
}

Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

// ---- Bitmap ----

Status Bitmap::Create(int width, int height, Bitmap& out) {
    if (width < 1 || height < 1)
        return Status::InvalidParameter;
    if (static_cast<std::int64_t>(width) * height > kMaxTargetPixels)
        return Status::TooLarge;
    try {
        Bitmap b;
        b.pixels_.assign(static_cast<std::size_t>(width) * height, 0u);
        b.width_ = width;
        b.height_ = height;
        out = std::move(b);
        return Status::Ok;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

Status Bitmap::GetPixel(int x, int y, std::uint32_t* color) const {
    if (IsEmpty())
        return Status::WrongState;
    if (color == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_)
        return Status::InvalidParameter;
    *color = At(x, y);
    return Status::Ok;
}

Status Bitmap::SetPixel(int x, int y, std::uint32_t color) {
    if (IsEmpty())
        return Status::WrongState;
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Status::InvalidParameter;
    At(x, y) = color;
    return Status::Ok;
}

void Bitmap::SetResolution(double dpiX, double dpiY) {
    if (std::isfinite(dpiX) && std::isfinite(dpiY) && dpiX > 0.0 && dpiY > 0.0)
        dpiX_ = dpiX, dpiY_ = dpiY;
}

bool Bitmap::HasTransparency() const {
    return std::any_of(pixels_.begin(), pixels_.end(), [](std::uint32_t c) { return AlphaOf(c) != 255; });
}

// ---- Graphics ----

namespace {

// Nearest neighbour along one axis of n output pixels from m source pixels: the source pixel under each
// output pixel's centre, floor((i + 0.5) * m / n). A flipped axis (EXIF orientation) is sampled in the
// shown picture's direction, so that ties fall the same way whatever the orientation.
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

// Picks the nearest source pixels into width x height RGBA bytes. The rows are read one by one, in order,
// so a sequential source streams.
std::vector<unsigned char> SampleNearest(const vips::VImage& in, int width, int height, int orientation) {
    const vips::VImage rgba = ToRgba8(in);
    const bool flipsColumns = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool flipsRows = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
    const std::vector<int> columns = NearestIndices(width, rgba.width(), flipsColumns);
    const std::vector<int> rows = NearestIndices(height, rgba.height(), flipsRows);
    const vips::VRegion region = vips::VRegion::new_from_image(rgba);
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * 4);
    int loadedRow = -1;
    for (int y = 0; y < height; ++y) {
        const int row = rows[static_cast<std::size_t>(y)];
        if (row != loadedRow) {
            region.prepare(0, row, rgba.width(), 1);
            loadedRow = row;
        }
        const unsigned char* line = region.addr(0, row);
        unsigned char* o = out.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x)
            std::memcpy(o + static_cast<std::size_t>(x) * 4, line + static_cast<std::size_t>(columns[x]) * 4,
                        4);
    }
    return out;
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

// Decodes the source scaled to width x height (of the oriented picture) into ARGB pixels. Fully
// transparent pixels come out transparent black whatever colour the file keeps under them, as the
// interpolating methods give them.
Status RenderScaled(const Image& source, vips::VImage* header, VipsFailOn jpegFailOn, int width, int height,
                    InterpolationMode mode, std::vector<std::uint32_t>& out) {
    const int orientation = source.Orientation();
    const int storedW = SwapsSides(orientation) ? height : width;
    const int storedH = SwapsSides(orientation) ? width : height;
    const int srcStoredW = SwapsSides(orientation) ? source.Height() : source.Width();
    const int srcStoredH = SwapsSides(orientation) ? source.Width() : source.Height();
    const bool nearest = mode == InterpolationMode::NearestNeighbor;

    vips::VImage in;
    int shrink = 1;
    if (source.Format() == SourceFormat::Jpeg && !nearest) {
        // Shrink while decoding (DCT scaling) to no less than twice the target, then resize exactly.
        for (int s : {8, 4, 2}) {
            if (srcStoredW / s >= 2 * storedW && srcStoredH / s >= 2 * storedH) {
                shrink = s;
                break;
            }
        }
    }
    if (header != nullptr && shrink == 1)
        in = *header;
    else
        in = OpenWithLoader(source.Format(), source.Path(), shrink, jpegFailOn);
    const bool cmyk = in.interpretation() == VIPS_INTERPRETATION_CMYK;

    // The stored-orientation RGBA pixels, picked by hand or resized with the kernel, in sRGB.
    std::vector<unsigned char> sampled;
    vips::VImage scaled;
    if (nearest) {
        sampled = SampleNearest(in, storedW, storedH, orientation);
        scaled = vips::VImage::new_from_memory(sampled.data(), sampled.size(), storedW, storedH, 4,
                                               VIPS_FORMAT_UCHAR);
        if (in.get_typeof(VIPS_META_ICC_NAME) == VIPS_TYPE_BLOB) {
            std::size_t profileSize = 0;
            const void* profile = in.get_blob(VIPS_META_ICC_NAME, &profileSize);
            vips_image_set_blob_copy(scaled.get_image(), VIPS_META_ICC_NAME, profile, profileSize);
        }
    } else {
        const bool alpha = in.has_alpha();
        const VipsBandFormat format = in.format();
        // Interpolating colours weighted by their alpha keeps transparent pixels from bleeding into edges.
        if (alpha)
            in = in.premultiply();
        scaled = in;
        if (in.width() != storedW || in.height() != storedH)
            scaled = ResizeCentred(in, storedW, storedH, mode);
        if (alpha)
            scaled = scaled.unpremultiply().rint().cast(format);
        // libvips may round the size one pixel away; the target size is exact.
        if (scaled.width() != storedW || scaled.height() != storedH)
            scaled =
                scaled.embed(0, 0, storedW, storedH, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        scaled = ToRgba8(scaled);
    }
    scaled = ToRgba8(FromEmbeddedProfileToSrgb(scaled, cmyk));
    std::size_t size = 0;
    const std::unique_ptr<void, GFreeDeleter> memory(scaled.write_to_memory(&size));
    if (size != static_cast<std::size_t>(storedW) * storedH * 4)
        return Status::GenericError;
    const auto* rgba = static_cast<const unsigned char*>(memory.get());

    out.assign(static_cast<std::size_t>(width) * height, 0u);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sx, sy;
            OrientedSource(orientation, storedW, storedH, x, y, sx, sy);
            const unsigned char* p = rgba + (static_cast<std::size_t>(sy) * storedW + sx) * 4;
            out[static_cast<std::size_t>(y) * width + x] = p[3] == 0 ? 0u : MakeArgb(p[3], p[0], p[1], p[2]);
        }
    }
    return Status::Ok;
}

} // namespace

Status Graphics::DrawImage(const Image& source, int x, int y, int width, int height) {
    if (target_.IsEmpty() || source.GetLastStatus() != Status::Ok)
        return Status::WrongState;
    if (width < 1 || height < 1)
        return Status::InvalidParameter;
    if (static_cast<std::int64_t>(width) * height > kMaxTargetPixels ||
        static_cast<std::int64_t>(source.Width()) * source.Height() > kMaxSourcePixels)
        return Status::TooLarge;
    try {
        vips::VImage* header = nullptr;
        if (source.header_ && !source.header_->consumed) {
            header = &source.header_->image;
            source.header_->consumed = true;
        }
        const VipsFailOn jpegFailOn = source.header_ ? source.header_->jpegFailOn : VIPS_FAIL_ON_WARNING;
        std::vector<std::uint32_t> pixels;
        Status status;
        try {
            status = RenderScaled(source, header, jpegFailOn, width, height, mode_, pixels);
        } catch (const vips::VError&) {
            // A warning met only in the image data: draw again if it cost no pixel.
            if (source.Format() != SourceFormat::Jpeg || jpegFailOn != VIPS_FAIL_ON_WARNING ||
                !JpegDecodesWhole(source.Path()))
                throw;
            source.header_->jpegFailOn = VIPS_FAIL_ON_ERROR;
            status = RenderScaled(source, nullptr, VIPS_FAIL_ON_ERROR, width, height, mode_, pixels);
        }
        if (status != Status::Ok)
            return status;
        for (int row = std::max(0, -y); row < height && y + row < target_.Height(); ++row)
            for (int col = std::max(0, -x); col < width && x + col < target_.Width(); ++col)
                target_.At(x + col, y + row) = pixels[static_cast<std::size_t>(row) * width + col];
        return Status::Ok;
    } catch (const vips::VError&) {
        return Status::CorruptImage;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

// ---- Encoders ----

namespace {

enum class EncoderKind { Jpeg, Bmp, Png, Gif };

constexpr Clsid MakeClsid(std::uint8_t n) {
    return Clsid{0x5A, 0x52, 0x56, 0x54, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, n};
}

std::optional<EncoderKind> KindOf(const Clsid& clsid) {
    const auto& encoders = GetImageEncoders();
    for (std::size_t i = 0; i < encoders.size(); ++i)
        if (encoders[i].clsid == clsid)
            return static_cast<EncoderKind>(i);
    return std::nullopt;
}

// The EXIF block as the new file carries it: the first directory's resolution set to the new file's (libvips
// keeps a block's own values, which would contradict the file's density), and without the second
// directory (IFD1, the embedded thumbnail): the link to it is cleared, and libvips, which rebuilds the block
// on save, leaves the rest out. A block that isn't laid out as EXIF is left as it is.
std::vector<unsigned char> ExifForNewFile(std::vector<unsigned char> exif, double dpiX, double dpiY) {
    std::size_t tiff = 0;
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0)
        tiff = 6;
    if (exif.size() < tiff + 8)
        return exif;
    unsigned char* t = exif.data() + tiff;
    const std::size_t size = exif.size() - tiff;
    const bool little = std::memcmp(t, "II*\0", 4) == 0;
    if (!little && std::memcmp(t, "MM\0*", 4) != 0)
        return exif;
    const auto read = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint32_t>(t[at + (little ? i : bytes - 1 - i)]) << (8 * i);
        return v;
    };
    const auto write = [&](std::size_t at, int bytes, std::uint32_t v) {
        for (int i = 0; i < bytes; ++i)
            t[at + (little ? i : bytes - 1 - i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    const std::size_t ifd0 = read(4, 4);
    if (ifd0 > size || size - ifd0 < 2)
        return exif;
    const std::size_t count = read(ifd0, 2);
    for (std::size_t i = 0; i < count && ifd0 + 2 + 12 * (i + 1) <= size; ++i) {
        const std::size_t entry = ifd0 + 2 + 12 * i;
        const std::uint32_t tag = read(entry, 2), type = read(entry + 2, 2), n = read(entry + 4, 4);
        constexpr std::uint32_t kXResolution = 0x011A, kYResolution = 0x011B, kResolutionUnit = 0x0128;
        constexpr std::uint32_t kShort = 3, kRational = 5, kInch = 2;
        if ((tag == kXResolution || tag == kYResolution) && type == kRational && n == 1) {
            const std::size_t value = read(entry + 8, 4);
            if (value <= size && size - value >= 8) {
                write(value, 4,
                      static_cast<std::uint32_t>(std::lround((tag == kXResolution ? dpiX : dpiY) * 1000)));
                write(value + 4, 4, 1000);
            }
        } else if (tag == kResolutionUnit && type == kShort && n == 1) {
            write(entry + 8, 2, kInch);
        }
    }
    const std::size_t next = ifd0 + 2 + 12 * count;
    if (next <= size && size - next >= 4)
        std::memset(t + next, 0, 4);
    return exif;
}

// Hands the metadata to the JPEG or PNG saver (IPTC in PNG is added afterwards by AddPngIptc).
void AttachMetadata(vips::VImage& img, const PhotoMetadata& metadata, bool png) {
    // A copy: VImage::set would keep a pointer to bytes that don't outlive this call.
    const auto attach = [&img](const char* name, const std::vector<unsigned char>& bytes) {
        if (!bytes.empty())
            vips_image_set_blob_copy(img.get_image(), name, bytes.data(), bytes.size());
    };
    if (!metadata.exif.empty()) {
        const std::vector<unsigned char> exif =
            ExifForNewFile(metadata.exif, img.xres() * 25.4, img.yres() * 25.4);
        attach(VIPS_META_EXIF_NAME, exif);
        img.set(VIPS_META_ORIENTATION, 1);
    }
    attach(VIPS_META_XMP_NAME, metadata.xmp);
    if (!png)
        attach(VIPS_META_IPTC_NAME, metadata.iptc);
}

// PNG has no IPTC chunk of its own: the block goes in a "Raw profile type iptc" text chunk (hex text, the
// form other photo tools write and read), right after the header chunk.
void AddPngIptc(std::vector<unsigned char>& png, const std::vector<unsigned char>& iptc) {
    constexpr std::size_t kAfterHeader = 8 + 25;
    if (iptc.empty() || png.size() < kAfterHeader)
        return;
    static const char hex[] = "0123456789abcdef";
    std::string text = "Raw profile type iptc";
    text += '\0';
    text += "\niptc\n" + std::string(8 - std::min<std::size_t>(8, std::to_string(iptc.size()).size()), ' ') +
            std::to_string(iptc.size()) + "\n";
    for (std::size_t i = 0; i < iptc.size(); ++i) {
        text += hex[iptc[i] >> 4];
        text += hex[iptc[i] & 15];
        if (i % 36 == 35 || i + 1 == iptc.size())
            text += '\n';
    }
    std::vector<unsigned char> chunk;
    chunk.reserve(text.size() + 12);
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<unsigned char>(text.size() >> (24 - 8 * i)));
    for (const char c : std::string("tEXt") + text)
        chunk.push_back(static_cast<unsigned char>(c));
    const std::uint32_t crc = Crc32(chunk.data() + 4, chunk.size() - 4);
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<unsigned char>(crc >> (24 - 8 * i)));
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
}

// The ImageMagick saver leaves a BMP's pixels per metre at 0: they are written into its info header.
void SetBmpResolution(std::vector<unsigned char>& bmp, double dpiX, double dpiY) {
    if (bmp.size() < kBmpHeadBytes || bmp[14] < 40) // the info header's size: the core header has no field
        return;
    for (const auto& [at, dpi] : {std::pair{38, dpiX}, {42, dpiY}}) {
        const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<unsigned char>(perMetre >> (8 * i));
    }
}

// Encodes the bitmap into memory. JPEG and BMP hold no alpha: transparent pixels are put on white (a BMP
// keeps them only when asked).
Status Encode(const Bitmap& bitmap, const Clsid& encoder, const EncoderParameters* parameters,
              std::vector<unsigned char>& bytes) {
    EnsureImagingInitialised();
    if (bitmap.IsEmpty())
        return Status::WrongState;
    const std::optional<EncoderKind> kind = KindOf(encoder);
    if (!kind)
        return Status::InvalidParameter;
    const int quality = parameters && parameters->quality ? *parameters->quality : 90;
    if (*kind == EncoderKind::Jpeg && (quality < 1 || quality > 100))
        return Status::InvalidParameter;
    try {
        const bool keepAlpha = (*kind == EncoderKind::Png || *kind == EncoderKind::Gif ||
                                (*kind == EncoderKind::Bmp && parameters && parameters->keepTransparency)) &&
                               bitmap.HasTransparency();
        const int bands = keepAlpha ? 4 : 3;
        const std::size_t count = static_cast<std::size_t>(bitmap.Width()) * bitmap.Height();
        std::vector<unsigned char> raw(count * bands);
        const std::uint32_t* px = bitmap.Pixels();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t c = px[i];
            unsigned char* o = raw.data() + i * bands;
            if (keepAlpha) {
                o[0] = RedOf(c), o[1] = GreenOf(c), o[2] = BlueOf(c), o[3] = AlphaOf(c);
            } else {
                const int a = AlphaOf(c);
                const auto onWhite = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
                o[0] = onWhite(RedOf(c)), o[1] = onWhite(GreenOf(c)), o[2] = onWhite(BlueOf(c));
            }
        }
        vips::VImage img = vips::VImage::new_from_memory(raw.data(), raw.size(), bitmap.Width(),
                                                         bitmap.Height(), bands, VIPS_FORMAT_UCHAR);
        img = img.copy(vips::VImage::option()
                           ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                           ->set("xres", bitmap.HorizontalResolution() / 25.4)
                           ->set("yres", bitmap.VerticalResolution() / 25.4));
        const PhotoMetadata* metadata =
            parameters != nullptr && (*kind == EncoderKind::Jpeg || *kind == EncoderKind::Png)
                ? parameters->metadata
                : nullptr;
        if (metadata != nullptr)
            AttachMetadata(img, *metadata, *kind == EncoderKind::Png);
        VipsBlob* blob = nullptr;
        switch (*kind) {
        case EncoderKind::Jpeg:
            blob = img.jpegsave_buffer(vips::VImage::option()->set("Q", quality));
            break;
        case EncoderKind::Bmp:
            // Plain Windows BMP, 24 bits per pixel; with alpha kept, 32 bits with an alpha mask.
            blob = img.magicksave_buffer(vips::VImage::option()->set("format", keepAlpha ? "BMP" : "BMP3"));
            break;
        case EncoderKind::Png:
            blob = img.pngsave_buffer();
            break;
        case EncoderKind::Gif:
            blob = img.gifsave_buffer();
            break;
        }
        if (blob == nullptr)
            return Status::GenericError;
        std::size_t len = 0;
        const auto* b = static_cast<const unsigned char*>(vips_blob_get(blob, &len));
        const std::unique_ptr<VipsBlob, void (*)(VipsBlob*)> owned(
            blob, [](VipsBlob* p) { vips_area_unref(reinterpret_cast<VipsArea*>(p)); });
        if (b == nullptr || len == 0)
            return Status::GenericError;
        bytes.assign(b, b + len);
        if (metadata != nullptr && *kind == EncoderKind::Png)
            AddPngIptc(bytes, metadata->iptc);
        if (*kind == EncoderKind::Bmp)
            SetBmpResolution(bytes, bitmap.HorizontalResolution(), bitmap.VerticalResolution());
        return Status::Ok;
    } catch (const vips::VError&) {
        if (parameters != nullptr && parameters->metadata != nullptr) {
            // Metadata the saver refuses (a damaged EXIF block) is left out rather than failing the photo.
            EncoderParameters withoutMetadata = *parameters;
            withoutMetadata.metadata = nullptr;
            return Encode(bitmap, encoder, &withoutMetadata, bytes);
        }
        return Status::GenericError;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

} // namespace

const std::vector<ImageCodecInfo>& GetImageEncoders() {
    static const std::vector<ImageCodecInfo> encoders = {
        {MakeClsid(1), "JPEG", "image/jpeg", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
        {MakeClsid(0), "BMP", "image/bmp", "*.BMP;*.DIB;*.RLE"},
        {MakeClsid(6), "PNG", "image/png", "*.PNG"},
        {MakeClsid(2), "GIF", "image/gif", "*.GIF"},
    };
    return encoders;
}

Status SaveBitmapToFile(const Bitmap& bitmap, const std::string& path, const Clsid& encoder,
                        const EncoderParameters* parameters) {
    std::vector<unsigned char> bytes;
    const Status status = Encode(bitmap, encoder, parameters, bytes);
    if (status != Status::Ok)
        return status;
    return WriteFileAtomically(path, bytes,
                               parameters != nullptr ? parameters->modificationTime : std::nullopt);
}

Status SaveBitmapToStream(const Bitmap& bitmap, ByteStream& stream, const Clsid& encoder,
                          const EncoderParameters* parameters) {
    std::vector<unsigned char> bytes;
    Status status = Encode(bitmap, encoder, parameters, bytes);
    if (status != Status::Ok)
        return status;
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t written = 0;
        status = stream.Write(bytes.data() + done, bytes.size() - done, &written);
        if (status != Status::Ok)
            return status;
        if (written == 0)
            return Status::WriteFailed;
        done += written;
    }
    return Status::Ok;
}

// ---- Stream Stat ----

std::uint64_t LocalTimeAsFileTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local wall-clock fields counted as if they were UTC: the time is stored without conversion.
    const std::int64_t localSeconds = timegm(&local);
    const auto sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1'000'000'000;
    constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    return static_cast<std::uint64_t>((localSeconds + kSecondsFrom1601To1970) * 10'000'000 + sub / 100);
}

StreamStat MakeMemoryStreamStat(std::uint64_t size) {
    StreamStat stat{};
    stat.name = nullptr;
    stat.type = kStreamTypeStream;
    stat.size = size;
    stat.mtime = LocalTimeAsFileTime();
    stat.ctime = LocalTimeAsFileTime();
    stat.atime = LocalTimeAsFileTime();
    stat.locksSupported = kLockWrite;
    return stat;
}

} // namespace zorvanta
