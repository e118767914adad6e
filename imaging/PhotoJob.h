#pragma once

// One photo of a batch from start to end (render and write), and the header read used when photos are
// added.

#include "imaging/OutputWriter.h"
#include "imaging/Rendering.h"

#include <optional>
#include <string>

namespace zorvanta {

struct PhotoJob {
    RenderRequest render;
    std::string outputPath;
    OutputFormat format = OutputFormat::Jpg;
    int jpegQuality = 90;
    bool outputMark = false; // the new file carries the command line's mark (see OutputMark.h)
};

// Renders the photo and writes it. Returns the failure reason (an English message, without the file name), or
// nullopt when the file was written. An output path that is the source itself is never written.
std::optional<std::string> RenderAndWrite(const PhotoJob& job);

// Whether two paths name the same file (also through links and "." or ".." in a path).
bool IsSameFile(const std::string& a, const std::string& b);

struct ImageHeader {
    Status status = Status::GenericError;
    int width = 0; // after the EXIF orientation; 0 when status is not Ok
    int height = 0;
};

// Reads the size from the file's header only; no pixel is decoded.
ImageHeader ReadImageHeader(const std::string& path);

} // namespace zorvanta
