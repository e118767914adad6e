#pragma once

// Writing a new file in the chosen format: a batch photo's picture streamed from its decoder, or a
// rendered bitmap.

#include "imaging/Bitmap.h"
#include "imaging/OutputNaming.h"
#include "imaging/PhotoPipeline.h"
#include "imaging/SourceImage.h"

#include <ctime>
#include <optional>
#include <string>

namespace zorvanta {

struct WriteResult {
    Status status = Status::GenericError;
    std::optional<std::string> failure; // the reason when status is not Ok: an English message (Tr, Polish)
    bool Ok() const { return status == Status::Ok; }
};

struct WriteOptions {
    OutputFormat format = OutputFormat::Jpg;
    int quality = 90;      // JPG, WebP, AVIF and JPEG XL: 1..100, passed unchanged
    bool lossless = false; // WebP, AVIF and JPEG XL: their lossless mode instead of the quality
    const PhotoMetadata* metadata = nullptr; // copied where the format keeps it (FormatKeepsMetadata)
    bool outputMark = false;                 // the command line's mark (OutputMark.h)
    std::optional<timespec> modificationTime; // the file has it from the moment it appears
};

// Writes the picture that `draw` makes (DrawPhoto) to outputPath: JPEG, BMP (24-bit), PNG, GIF (one
// frame, 256 colours), TIFF (deflate), WebP, AVIF or JPEG XL. The file is written to a temporary file in
// the output folder and renamed into place: a failed write leaves an earlier file of that name untouched
// and no partial file behind. An existing file is replaced. The file takes the picture's resolution (GIF
// has none; WebP and AVIF in their EXIF block). A failure to read the picture's pixels (a decode failure)
// is thrown as vips::VError.
WriteResult WritePicture(const DrawPicture& draw, const std::string& outputPath, const WriteOptions& options);

// Writes a rendered bitmap as WritePicture does; a transparent bitmap written as JPEG or BMP comes out on
// white.
WriteResult WriteBitmap(const Bitmap& bitmap, const std::string& outputPath, OutputFormat format,
                        int jpegQuality, const PhotoMetadata* metadata = nullptr);

// The reason for a failed write status: an English message (shown through Tr or Polish).
std::string DescribeWriteFailure(Status status);

} // namespace zorvanta
