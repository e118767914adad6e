#pragma once

// The encoders: a drawn picture (or a bitmap) into the bytes of a JPEG, BMP, PNG, GIF, TIFF, WebP, AVIF
// or JPEG XL file, written to a file or a stream.

#include "imaging/Bitmap.h"
#include "imaging/ByteStream.h"
#include "imaging/PhotoPipeline.h"
#include "imaging/SourceImage.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>
#include <vips/vips8>

namespace zorvanta {

struct ImageCodecInfo {
    Clsid clsid;
    std::string formatDescription; // "JPEG", "BMP", "PNG", "GIF", ...
    std::string mimeType;          // "image/jpeg", "image/bmp", "image/png", "image/gif", ...
    std::string filenameExtension; // "*.jpg;*.jpeg"...
};

// The encoders, in the layer's fixed order: JPEG, BMP, PNG, GIF (the window's formats), then TIFF, WebP,
// AVIF and JPEG XL (the command line's further formats).
const std::vector<ImageCodecInfo>& GetImageEncoders();

// Parameters of one save.
struct EncoderParameters {
    // JPEG, WebP, AVIF and JPEG XL: 1..100, passed to the encoder unchanged; without one they use 90.
    std::optional<int> quality;
    // WebP, AVIF and JPEG XL: their lossless mode instead of the quality. TIFF is always lossless (deflate).
    bool lossless = false;
    // BMP only: a transparent picture becomes a 32-bit BMP with alpha instead of being put on white (the
    // preview's in-memory picture).
    bool keepTransparency = false;
    // The photo's metadata, for the formats that keep it (FormatKeepsMetadata); without it nothing is
    // copied.
    const PhotoMetadata* metadata = nullptr;
    // The new file carries the command line's mark (see OutputMark.h).
    bool outputMark = false;
    // Saving to a file: the file's modification time, instead of the time it's written.
    std::optional<timespec> modificationTime;
};

// Whether the encoder keeps a picture's alpha (PNG, GIF, TIFF, WebP, AVIF, JPEG XL; BMP only with
// keepTransparency); a picture for the others is put on white. Nothing for an unknown class id.
std::optional<bool> EncoderKeepsAlpha(const Clsid& encoder, const EncoderParameters* parameters);

// Where the encoded bytes go, in order: Write takes them (a failed write's status ends the encoding), Restart
// drops what was written so far, for an encoding that starts over.
struct ByteSink {
    std::function<Status(const unsigned char* data, std::size_t size)> Write;
    std::function<Status()> Restart;
};

// Encodes the picture (8-bit sRGB, 3 or 4 bands, its resolution set) with the encoder into the sink; `draw`
// is called once more when the encoder has to start over. JPEG, PNG, GIF and TIFF stream their bytes while
// the picture's rows are read; BMP, WebP, AVIF and JPEG XL encode the whole picture first (their encoders
// need it whole). Metadata the saver refuses (a damaged EXIF block) is left out rather than failing the
// photo. A failed write gives the sink's status; a failure to read the picture's pixels (a decode failure) is
// thrown as vips::VError, for the owner of the decode.
Status EncodePicture(const DrawPicture& draw, const Clsid& encoder, const EncoderParameters* parameters,
                     const ByteSink& sink);

// EncodePicture into the file `path`, replacing any file of that name. The bytes go to a temporary file in
// the same folder that is renamed into place (AtomicFile), so a failed save leaves an earlier file of that
// name untouched and no partial file behind.
Status EncodePictureToFile(const DrawPicture& draw, const std::string& path, const Clsid& encoder,
                           const EncoderParameters* parameters);

// Encodes the bitmap with the encoder of that class id and writes it to the path as EncodePictureToFile
// does. A transparent bitmap saved in a format without alpha is put on white first.
Status SaveBitmapToFile(const Bitmap& bitmap, const std::string& path, const Clsid& encoder,
                        const EncoderParameters* parameters = nullptr);

// Encodes the bitmap and writes the bytes through the stream.
Status SaveBitmapToStream(const Bitmap& bitmap, ByteStream& stream, const Clsid& encoder,
                          const EncoderParameters* parameters = nullptr);

} // namespace zorvanta
