#include "imaging/SourceOpening.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImagingStartup.h"
#include "imaging/JpegDamage.h"
#include "imaging/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zorvanta {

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

namespace {

vips::VOption* LoadOptions(VipsFailOn failOn = VIPS_FAIL_ON_ERROR) {
    return vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", failOn);
}

} // namespace

vips::VImage OpenWithLoader(SourceFormat format, const std::string& path, int jpegShrink,
                            VipsFailOn jpegFailOn) {
    switch (format) {
    case SourceFormat::Jpeg:
        // libjpeg only warns of damaged image data ("premature end of data segment") and fills the rest
        // with grey, so for JPEG a warning is a failure too.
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

bool DecodesWhole(const std::string& path) {
    EnsureImagingInitialised();
    unsigned char signature[64];
    std::size_t got = 0;
    std::uint64_t fileSize = 0;
    if (ReadSignature(path, signature, sizeof signature, got, fileSize) != Status::Ok)
        return false;
    const SourceFormat format = SniffFormat(signature, got);
    if (format == SourceFormat::None || (IsModernFormat(format) && !ModernFormatsAllowed()))
        return false;
    try {
        OpenWithLoader(format, path, format == SourceFormat::Jpeg ? 8 : 1).avg();
        return true;
    } catch (const vips::VError&) {
        vips_error_clear();
        return format == SourceFormat::Jpeg && JpegDecodesWhole(path);
    }
}

Status StatusOfDecodeError(const vips::VError& error) {
    vips_error_clear();
    std::string text = error.what();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    // libjpeg: "Insufficient memory (case 4)"; libvips and the other decoders: "out of memory"; a failed
    // system call: strerror(ENOMEM).
    for (const char* outOfMemory : {"insufficient memory", "out of memory", "cannot allocate memory"})
        if (text.find(outOfMemory) != std::string::npos)
            return Status::OutOfMemory;
    return Status::CorruptImage;
}

} // namespace zorvanta
