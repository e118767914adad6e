#include "imaging/ImagingLayer.h"

#include "imaging/BmpHeader.h"
#include "imaging/ImagingStartup.h"
#include "imaging/JpegDamage.h"
#include "imaging/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <random>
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
    return SourceFormat::None;
}

Status StatusFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
        return Status::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return Status::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Status::InsufficientSpace;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return Status::InvalidParameter;
    case ENOMEM:
        return Status::OutOfMemory;
    default:
        return Status::WriteFailed;
    }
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
    unsigned char sig[kBmpHeadBytes] = {};
    std::size_t got = 0;
    std::uint64_t fileSize = 0;
    status_ = ReadSignature(path, sig, sizeof sig, got, fileSize);
    if (status_ != Status::Ok)
        return;
    format_ = SniffFormat(sig, got);
    if (format_ == SourceFormat::None) {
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
        if (SwapsSides(orientation_))
            std::swap(width_, height_);
    } catch (const vips::VError&) {
        header_.reset();
        status_ = Status::CorruptImage;
    } catch (const std::bad_alloc&) {
        header_.reset();
        status_ = Status::OutOfMemory;
    }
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

    // The stored-orientation RGBA pixels: picked by hand, or libvips' own buffer (not copied).
    std::vector<unsigned char> sampled;
    std::unique_ptr<void, GFreeDeleter> memory;
    const unsigned char* rgba = nullptr;
    if (nearest) {
        sampled = SampleNearest(in, storedW, storedH, orientation);
        rgba = sampled.data();
    } else {
        const bool alpha = in.has_alpha();
        const VipsBandFormat format = in.format();
        // Interpolating colours weighted by their alpha keeps transparent pixels from bleeding into edges.
        if (alpha)
            in = in.premultiply();
        vips::VImage scaled = in;
        if (in.width() != storedW || in.height() != storedH)
            scaled = ResizeCentred(in, storedW, storedH, mode);
        if (alpha)
            scaled = scaled.unpremultiply().rint().cast(format);
        // libvips may round the size one pixel away; the target size is exact.
        if (scaled.width() != storedW || scaled.height() != storedH)
            scaled =
                scaled.embed(0, 0, storedW, storedH, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        scaled = ToRgba8(scaled);
        std::size_t size = 0;
        memory.reset(scaled.write_to_memory(&size));
        if (size != static_cast<std::size_t>(storedW) * storedH * 4)
            return Status::GenericError;
        rgba = static_cast<const unsigned char*>(memory.get());
    }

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
        img = img.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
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
        return Status::Ok;
    } catch (const vips::VError&) {
        return Status::GenericError;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

Status WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return StatusFromErrno(errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return Status::Ok;
}

// Writes the bytes to a new temporary file beside `path` and renames it into place.
Status WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    if (target.filename().empty())
        return Status::InvalidParameter;
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return Status::AccessDenied;
    static thread_local std::mt19937_64 random(std::random_device{}());
    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        temp = (target.parent_path() / ("." + target.filename().string() + "." + suffix + ".tmp")).string();
        if (target.parent_path().empty())
            temp = "." + target.filename().string() + "." + suffix + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return StatusFromErrno(errno);
    }
    if (fd < 0)
        return Status::WriteFailed;
    Status status = WriteAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && status == Status::Ok)
        status = StatusFromErrno(errno);
    if (status == Status::Ok && std::rename(temp.c_str(), path.c_str()) != 0)
        status = StatusFromErrno(errno);
    if (status != Status::Ok)
        ::unlink(temp.c_str());
    return status;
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
    return WriteFileAtomically(path, bytes);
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
