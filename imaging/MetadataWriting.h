#pragma once

// What a new file carries besides its pixels: its resolution, and with --keep-metadata the photo's EXIF,
// XMP and IPTC, as far as its format holds them; nothing else of the source's.

#include "imaging/OutputNaming.h"
#include "imaging/SourceImage.h"

#include <vector>
#include <vips/vips8>

namespace zorvanta {

// Whether the format's encoder writes the photo's metadata: JPG and PNG (EXIF, XMP, IPTC), TIFF (XMP:
// libvips' TIFF saver writes no EXIF, and its IPTC tag can't hold the Photoshop block photos carry), WebP
// (EXIF, XMP). BMP, GIF and JPEG XL hold none; libheif 1.15 writes AVIF files with a camera's EXIF block
// that it can't read back, so AVIF carries only its resolution.
bool FormatKeepsMetadata(OutputFormat format);

// The picture with none of the source's metadata but its resolution (for WebP and AVIF in an EXIF block of
// their own) and `metadata` (when given and the format keeps it): the
// EXIF block with its orientation set to 1 (the pixels are already turned), its resolution the new file's
// and without its embedded thumbnail, the XMP packet, the IPTC block (PNG's goes in by PngIptcChunk).
vips::VImage WithOnlyKeptMetadata(const vips::VImage& picture, OutputFormat format,
                                  const PhotoMetadata* metadata);

// PNG has no IPTC chunk of its own: the block goes in a "Raw profile type iptc" text chunk (hex text, the
// form other photo tools write and read), to be put right after the header chunk. Empty without IPTC.
std::vector<unsigned char> PngIptcChunk(const std::vector<unsigned char>& iptc);

// A PNG chunk of the type with the data, its length and CRC around it.
std::vector<unsigned char> PngChunk(const char type[4], const std::string& data);

// An encoder's first bytes that are enough to find where a segment of ours goes (or the whole file when
// it is shorter): GIF's global colour table may take 768 of them.
inline constexpr std::size_t kHeadBytes = 1024;

// Where in the first bytes of an encoded JPEG, PNG or GIF a segment or chunk of ours goes, so that every
// reader still finds what it expects first: after JPEG's start marker and JFIF segment, after PNG's header
// chunk, after GIF's screen descriptor and global colour table. The size for other formats.
std::size_t HeadInsertionPoint(OutputFormat format, const unsigned char* head, std::size_t size);

// The ImageMagick saver leaves a BMP's pixels per metre at 0: they are written into its info header.
void SetBmpResolution(std::vector<unsigned char>& bmp, double dpiX, double dpiY);

} // namespace zorvanta
