#pragma once

// Writing a rendered bitmap as the output file in the chosen format.

#include "imaging/ImagingLayer.h"
#include "imaging/OutputNaming.h"

#include <optional>
#include <string>

namespace zorvanta {

struct WriteResult {
    Status status = Status::GenericError;
    std::optional<std::string> failure; // the reason when status is not Ok: an English message (Tr, Polish)
    bool Ok() const { return status == Status::Ok; }
};

// Writes the bitmap to outputPath: JPEG with the quality (1..100, passed unchanged), BMP (24-bit), PNG or
// GIF (one frame, 256 colours). A transparent bitmap written as JPEG or BMP comes out on white. The file
// is written to a temporary file in the output folder and renamed into place: a failed write leaves an
// earlier file of that name untouched and no partial file behind. An existing file is replaced. The file
// takes the bitmap's resolution; JPG and PNG also take `metadata` when given (see EncoderParameters). With
// a modification time the file has it from the moment it appears.
WriteResult WriteBitmap(const Bitmap& bitmap, const std::string& outputPath, OutputFormat format,
                        int jpegQuality, const PhotoMetadata* metadata = nullptr,
                        const std::optional<timespec>& modificationTime = std::nullopt);

// The reason for a failed write status: an English message (shown through Tr or Polish).
std::string DescribeWriteFailure(Status status);

} // namespace zorvanta
