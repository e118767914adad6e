#include "imaging/SourceImage.h"

#include "imaging/BmpHeader.h"
#include "imaging/ImagingStartup.h"
#include "imaging/JpegDamage.h"
#include "imaging/JpegFrameHeader.h"
#include "imaging/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

namespace zorvanta {

struct Image::Header {
    vips::VImage image;
    bool consumed = false; // a sequential image can be read once; later decodes open the file again
    // JPEG: any libjpeg warning fails the load, until the file is found to decode whole despite them.
    VipsFailOn jpegFailOn = VIPS_FAIL_ON_WARNING;
};

namespace {

bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// A resolution in pixels per mm as dots per inch, when it is a real one: libvips gives 1 pixel per mm to
// a picture that states none.
bool StatedDpi(double xres, double yres, double& dpiX, double& dpiY) {
    const auto sane = [](double perMm) { return std::isfinite(perMm) && perMm > 0.0 && perMm < 40'000.0; };
    if (!sane(xres) || !sane(yres) || (xres == 1.0 && yres == 1.0))
        return false;
    dpiX = xres * 25.4, dpiY = yres * 25.4;
    return true;
}

// A PNG states its resolution only in a pHYs chunk in metres (libvips gives one without it 72 dpi); the
// chunk comes before the image data.
std::optional<std::pair<double, double>> PngPixelsPerMetre(const std::string& path) {
    const FileReader file(path);
    std::uint64_t at = 8;
    for (int chunk = 0; chunk < 1000; ++chunk) {
        unsigned char head[8 + 9];
        if (!file.ReadAt(at, head, 8))
            return std::nullopt;
        const std::uint64_t length = std::uint64_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0)
            return std::nullopt;
        if (std::memcmp(head + 4, "pHYs", 4) == 0) {
            if (length != 9 || !file.ReadAt(at + 8, head + 8, 9) || head[16] != 1)
                return std::nullopt;
            const auto read32 = [&](int i) {
                return static_cast<double>(std::uint32_t{head[i]} << 24 | head[i + 1] << 16 |
                                           head[i + 2] << 8 | head[i + 3]);
            };
            return std::pair{read32(8), read32(12)};
        }
        at += 12 + length;
    }
    return std::nullopt;
}

// HEIF, WebP and JPEG XL state a resolution only in their EXIF block, whose fields libvips lists as text
// ("300/1 (300.000, Rational, ...)") without taking them for the image's resolution.
bool ExifStatedDpi(const vips::VImage& image, double& dpiX, double& dpiY) {
    const auto number = [&image](const char* field, double& value) {
        if (image.get_typeof(field) == 0)
            return false;
        double numerator = 0, denominator = 1;
        const int read = std::sscanf(image.get_string(field), "%lf/%lf", &numerator, &denominator);
        value = read == 2 && denominator != 0 ? numerator / denominator : numerator;
        return read >= 1;
    };
    double x = 0, y = 0, unit = 2; // inches unless the block says centimetres (3)
    if (!number("exif-ifd0-XResolution", x) || !number("exif-ifd0-YResolution", y))
        return false;
    number("exif-ifd0-ResolutionUnit", unit);
    const double mmPerUnit = unit == 3 ? 10.0 : 25.4;
    return StatedDpi(x / mmPerUnit, y / mmPerUnit, dpiX, dpiY);
}

std::vector<unsigned char> BlobOf(const vips::VImage& image, const char* name) {
    if (image.get_typeof(name) != VIPS_TYPE_BLOB)
        return {};
    std::size_t size = 0;
    const auto* data = static_cast<const unsigned char*>(image.get_blob(name, &size));
    return data == nullptr ? std::vector<unsigned char>{} : std::vector<unsigned char>(data, data + size);
}

} // namespace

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
        } catch (const vips::VError& error) {
            if (format_ != SourceFormat::Jpeg || StatusOfDecodeError(error) == Status::OutOfMemory ||
                !JpegDecodesWhole(path))
                throw;
            header_->jpegFailOn = VIPS_FAIL_ON_ERROR;
            header_->image = OpenWithLoader(format_, path, 1, header_->jpegFailOn);
        }
        const vips::VImage& image = header_->image;
        width_ = image.width();
        height_ = image.height();
        if (image.get_typeof(VIPS_META_ORIENTATION) != 0) {
            const int o = image.get_int(VIPS_META_ORIENTATION);
            orientation_ = (o >= 1 && o <= 8) ? o : 1;
        }
        if (format_ == SourceFormat::Jpeg) {
            decodeMemory_ = ProgressiveJpegMemory(path);
            // Without a density (a "resolution-unit"), libvips gives a JPEG 72 dpi.
            if (image.get_typeof(VIPS_META_RESOLUTION_UNIT) != 0)
                StatedDpi(image.xres(), image.yres(), dpiX_, dpiY_);
        } else if (format_ == SourceFormat::Png) {
            if (const auto perMetre = PngPixelsPerMetre(path))
                StatedDpi(perMetre->first / 1000.0, perMetre->second / 1000.0, dpiX_, dpiY_);
        } else if (IsModernFormat(format_)) {
            ExifStatedDpi(image, dpiX_, dpiY_);
        } else {
            StatedDpi(image.xres(), image.yres(), dpiX_, dpiY_);
        }
        if (SwapsSides(orientation_)) {
            std::swap(width_, height_);
            std::swap(dpiX_, dpiY_);
        }
    } catch (const vips::VError& error) {
        header_.reset();
        status_ = StatusOfDecodeError(error);
    } catch (const std::bad_alloc&) {
        header_.reset();
        status_ = Status::OutOfMemory;
    }
}

Image::Image() = default;
Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

PhotoMetadata Image::Metadata() const {
    PhotoMetadata metadata;
    if (status_ != Status::Ok || !header_)
        return metadata;
    metadata.exif = BlobOf(header_->image, VIPS_META_EXIF_NAME);
    metadata.xmp = BlobOf(header_->image, VIPS_META_XMP_NAME);
    metadata.iptc = BlobOf(header_->image, VIPS_META_IPTC_NAME);
    return metadata;
}

vips::VImage Image::Decode(int jpegShrink) const {
    if (header_ && !header_->consumed && jpegShrink == 1) {
        header_->consumed = true;
        return header_->image;
    }
    return OpenWithLoader(format_, path_, jpegShrink, header_ ? header_->jpegFailOn : VIPS_FAIL_ON_WARNING);
}

bool Image::ForgiveHarmlessJpegWarnings() const {
    if (format_ != SourceFormat::Jpeg || !header_ || header_->jpegFailOn != VIPS_FAIL_ON_WARNING ||
        !JpegDecodesWhole(path_))
        return false;
    header_->jpegFailOn = VIPS_FAIL_ON_ERROR;
    return true;
}

} // namespace zorvanta
