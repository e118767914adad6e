#pragma once

// The new file's path from the source name, the affix, the output folder and the format; the encoder
// lookup by MIME type.

#include "imaging/ByteStream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvanta {

// The items of the format list: "JPG", "BMP", "PNG", "GIF"; then the command line's further formats.
enum class OutputFormat { Jpg, Bmp, Png, Gif, Tif, Webp, Avif, Jxl };

// "Na końcu" (after the name) and "Na początku" (before it).
enum class AffixPosition { AtEnd, AtStart };

// The extension added for the format, always lower case, with its dot: ".jpg", ".bmp", ".png", ".gif",
// ".tif", ".webp", ".avif", ".jxl".
std::string_view FormatExtension(OutputFormat format);
// The MIME type of the format's encoder: "image/jpeg", "image/bmp", "image/png", "image/gif", "image/tiff",
// "image/webp", "image/avif", "image/jxl".
std::string_view FormatMime(OutputFormat format);

// JPG, WebP, AVIF and JPEG XL take a quality; the others are lossless.
bool FormatIsLossy(OutputFormat format);
// Every format but JPG and BMP keeps a picture's alpha; a picture for those two is put on white.
bool FormatKeepsAlpha(OutputFormat format);

// Why a picture of that size can't be written in the format, or nullptr when it can: an English message
// (shown through Tr or Polish), "too large for WebP (at most 16383 pixels a side)". Each limit is the
// smaller of what the encoder writes and what the program reads back, as this system's libraries have them:
// JPG 65500 a side (libjpeg's JPEG_MAX_DIMENSION), WebP 16383 (WEBP_MAX_DIMENSION), GIF 65535 (16-bit
// fields), AVIF 16384 (the largest image libheif reads), BMP 16000 a side and 2^27 pixels (ImageMagick's
// width, height and pixel cache limits as Debian configures them: 16KP and 1 GiB at 8 bytes a pixel). PNG
// (2^31 - 1), TIFF (2^32 - 1) and JPEG XL (2^30) are far beyond the new-size limit (kMaxTargetPixels).
const char* FormatSizeRefusal(OutputFormat format, std::int64_t width, std::int64_t height);

// The file name of the source (after its last '/') without its final extension, the affix after or before
// it exactly as typed, the folder text in front unchanged (it ends with '/'), the format's extension.
// "/img/Beach.JPG", "_n", AtEnd, "/out/", Png gives "/out/Beach_n.png".
std::string ComposeOutputPath(const std::string& sourcePath, const std::string& affix, AffixPosition position,
                              const std::string& folderText, OutputFormat format);

// The position of the first encoder whose MIME type equals `mime` exactly (case-sensitive), its class id
// copied to `clsid`; -1 and `clsid` untouched when there is none.
int FindEncoderByMime(const std::string& mime, Clsid* clsid);

} // namespace zorvanta
