#include "imaging/OutputNaming.h"

#include "i18n/Translation.h"
#include "imaging/Encoders.h"

#include <algorithm>

namespace zorvanta {

std::string_view FormatExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::Jpg:
        return ".jpg";
    case OutputFormat::Bmp:
        return ".bmp";
    case OutputFormat::Png:
        return ".png";
    case OutputFormat::Gif:
        return ".gif";
    case OutputFormat::Tif:
        return ".tif";
    case OutputFormat::Webp:
        return ".webp";
    case OutputFormat::Avif:
        return ".avif";
    case OutputFormat::Jxl:
        return ".jxl";
    }
    return ".jpg";
}

std::string_view FormatMime(OutputFormat format) {
    switch (format) {
    case OutputFormat::Jpg:
        return "image/jpeg";
    case OutputFormat::Bmp:
        return "image/bmp";
    case OutputFormat::Png:
        return "image/png";
    case OutputFormat::Gif:
        return "image/gif";
    case OutputFormat::Tif:
        return "image/tiff";
    case OutputFormat::Webp:
        return "image/webp";
    case OutputFormat::Avif:
        return "image/avif";
    case OutputFormat::Jxl:
        return "image/jxl";
    }
    return "image/jpeg";
}

bool FormatIsLossy(OutputFormat format) {
    return format == OutputFormat::Jpg || format == OutputFormat::Webp || format == OutputFormat::Avif ||
           format == OutputFormat::Jxl;
}

bool FormatKeepsAlpha(OutputFormat format) {
    return format != OutputFormat::Jpg && format != OutputFormat::Bmp;
}

const char* FormatSizeRefusal(OutputFormat format, std::int64_t width, std::int64_t height) {
    const std::int64_t side = std::max(width, height);
    switch (format) {
    case OutputFormat::Jpg:
        return side > 65500 ? N_("too large for JPG (at most 65500 pixels a side)") : nullptr;
    case OutputFormat::Bmp:
        return side > 16000 || width * height > (std::int64_t{1} << 27)
                   ? N_("too large for BMP (at most 16000 pixels a side and 134 megapixels)")
                   : nullptr;
    case OutputFormat::Gif:
        return side > 65535 ? N_("too large for GIF (at most 65535 pixels a side)") : nullptr;
    case OutputFormat::Webp:
        return side > 16383 ? N_("too large for WebP (at most 16383 pixels a side)") : nullptr;
    case OutputFormat::Avif:
        return side > 16384 ? N_("too large for AVIF (at most 16384 pixels a side)") : nullptr;
    case OutputFormat::Png:
    case OutputFormat::Tif:
    case OutputFormat::Jxl:
        break;
    }
    return nullptr;
}

std::string ComposeOutputPath(const std::string& sourcePath, const std::string& affix, AffixPosition position,
                              const std::string& folderText, OutputFormat format) {
    const std::size_t slash = sourcePath.find_last_of('/');
    std::string name = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    std::string result = folderText;
    result += position == AffixPosition::AtEnd ? name + affix : affix + name;
    result += FormatExtension(format);
    return result;
}

int FindEncoderByMime(const std::string& mime, Clsid* clsid) {
    const auto& encoders = GetImageEncoders();
    for (std::size_t i = 0; i < encoders.size(); ++i) {
        if (encoders[i].mimeType == mime) {
            if (clsid != nullptr)
                *clsid = encoders[i].clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace zorvanta
