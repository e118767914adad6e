#include "imaging/MetadataWriting.h"

#include "imaging/BmpHeader.h"
#include "imaging/Crc32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace zorvanta {
namespace {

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

} // namespace

bool FormatKeepsMetadata(OutputFormat format) {
    switch (format) {
    case OutputFormat::Jpg:
    case OutputFormat::Png:
    case OutputFormat::Tif:
    case OutputFormat::Webp:
        return true;
    case OutputFormat::Avif:
    case OutputFormat::Bmp:
    case OutputFormat::Gif:
    case OutputFormat::Jxl:
        break;
    }
    return false;
}

vips::VImage WithOnlyKeptMetadata(const vips::VImage& picture, OutputFormat format,
                                  const PhotoMetadata* metadata) {
    // A copy of its own, so that the source's fields can go (the savers write whatever an image carries).
    vips::VImage img = picture.copy();
    VipsImage* const image = img.get_image();
    gchar** fields = vips_image_get_fields(image);
    for (gchar** field = fields; *field != nullptr; ++field)
        vips_image_remove(image, *field);
    g_strfreev(fields);
    // Copies: VImage::set would keep a pointer to bytes that don't outlive this call.
    const auto attach = [image](const char* name, const std::vector<unsigned char>& bytes) {
        if (!bytes.empty())
            vips_image_set_blob_copy(image, name, bytes.data(), bytes.size());
    };
    if (metadata != nullptr && FormatKeepsMetadata(format)) {
        if (!metadata->exif.empty() && format != OutputFormat::Tif) {
            attach(VIPS_META_EXIF_NAME, ExifForNewFile(metadata->exif, img.xres() * 25.4, img.yres() * 25.4));
            img.set(VIPS_META_ORIENTATION, 1);
        }
        attach(VIPS_META_XMP_NAME, metadata->xmp);
        if (format == OutputFormat::Jpg)
            attach(VIPS_META_IPTC_NAME, metadata->iptc);
    }
    // WebP and AVIF hold a resolution only in EXIF: without the photo's block, an empty one that the saver
    // fills with the picture's resolution.
    if ((format == OutputFormat::Webp || format == OutputFormat::Avif) &&
        img.get_typeof(VIPS_META_EXIF_NAME) == 0) {
        static const std::vector<unsigned char> kEmptyExif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0,
                                                              8,   0,   0,   0,   0, 0, 0,   0,   0,  0};
        attach(VIPS_META_EXIF_NAME, kEmptyExif);
    }
    return img;
}

std::vector<unsigned char> PngChunk(const char type[4], const std::string& data) {
    std::vector<unsigned char> chunk;
    chunk.reserve(data.size() + 12);
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<unsigned char>(data.size() >> (24 - 8 * i)));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const std::uint32_t crc = Crc32(chunk.data() + 4, chunk.size() - 4);
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<unsigned char>(crc >> (24 - 8 * i)));
    return chunk;
}

std::vector<unsigned char> PngIptcChunk(const std::vector<unsigned char>& iptc) {
    if (iptc.empty())
        return {};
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
    return PngChunk("tEXt", text);
}

std::size_t HeadInsertionPoint(OutputFormat format, const unsigned char* head, std::size_t size) {
    std::size_t at = size;
    switch (format) {
    case OutputFormat::Jpg:
        at = 2;
        if (size >= 6 && head[2] == 0xFF && head[3] == 0xE0) // APP0, JFIF
            at = 4 + (static_cast<std::size_t>(head[4]) << 8 | head[5]);
        break;
    case OutputFormat::Png:
        at = 8 + 25;
        break;
    case OutputFormat::Gif:
        at = 13;
        if (size >= 13 && (head[10] & 0x80) != 0)
            at += 3u << ((head[10] & 7) + 1);
        break;
    default:
        break;
    }
    return std::min(at, size);
}

void SetBmpResolution(std::vector<unsigned char>& bmp, double dpiX, double dpiY) {
    if (bmp.size() < kBmpHeadBytes || bmp[14] < 40) // the info header's size: the core header has no field
        return;
    for (const auto& [at, dpi] : {std::pair{38, dpiX}, {42, dpiY}}) {
        const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<unsigned char>(perMetre >> (8 * i));
    }
}

} // namespace zorvanta
