#pragma once

// The first step of a photo's way: telling its format from its first bytes and opening it with that
// format's loader, and only that one.

#include "imaging/ImagingStatus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vips/vips8>

namespace zorvanta {

// Heif covers HEIC and AVIF (one container, one loader).
enum class SourceFormat { None, Jpeg, Png, Gif, Tiff, Bmp, Heif, Webp, Jxl };

// The format the first bytes of a file show; None for anything else.
SourceFormat SniffFormat(const unsigned char* bytes, std::size_t size);

// HEIF/AVIF, WebP and JPEG XL: read only once AllowModernFormats was called.
bool IsModernFormat(SourceFormat format);

// Reads the first bytes of the file to pick the loader (up to `size`; `got` tells how many) and the
// file's size. Only a regular file is read: a pipe, socket or device is no image (UnknownImageFormat).
Status ReadSignature(const std::string& path, unsigned char* buf, std::size_t size, std::size_t& got,
                     std::uint64_t& fileSize);

// Opens the file with the loader of its format, for one sequential pass. A truncated or damaged file
// fails when its pixels are read, never gives a half-grey picture: JPEG fails on libjpeg's warnings too
// (`jpegFailOn`), unless JpegDecodesWhole cleared the file. A JPEG is decoded at 1/`jpegShrink` of its
// size (DCT scaling: 1, 2, 4 or 8). Throws vips::VError.
vips::VImage OpenWithLoader(SourceFormat format, const std::string& path, int jpegShrink = 1,
                            VipsFailOn jpegFailOn = VIPS_FAIL_ON_WARNING);

// Whether every pixel of the file decodes: a photo file that is neither cut off nor damaged. Reads it all
// (a JPEG at its smallest DCT scale, which still decodes all its data).
bool DecodesWhole(const std::string& path);

// The Status of a failed load or decode: OutOfMemory when a decoder could not get its memory (a huge
// progressive JPEG under a memory limit is a sound photo, not a damaged one), else CorruptImage. Clears
// libvips' error text, which would otherwise carry this failure into the next one's.
Status StatusOfDecodeError(const vips::VError& error);

} // namespace zorvanta
