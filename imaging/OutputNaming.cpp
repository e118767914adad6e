#include "imaging/OutputNaming.h"

#include "imaging/Encoders.h"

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
