#pragma once

// One photo of a batch from start to end (render and write), and the header read used when photos are
// added.

#include "imaging/BatchEngine.h"
#include "imaging/OutputWriter.h"
#include "imaging/Rendering.h"

#include <optional>
#include <string>

namespace zorvanta {

struct PhotoJob {
    RenderRequest render;
    std::string outputPath;
    OutputFormat format = OutputFormat::Jpg;
    int quality = 90;        // JPG, WebP, AVIF and JPEG XL
    bool lossless = false;   // WebP, AVIF and JPEG XL: their lossless mode instead of the quality
    bool outputMark = false; // the new file carries the command line's mark (see OutputMark.h)
    bool keepDate = false;   // the new file takes the source's modification time
};

// Whose fault a failed render or write of this status is: the machine's for a full disc, a quota or file size
// limit, a read-only file system, an I/O error and lack of memory, where running the photo again elsewhere
// may succeed; the input's for everything else.
FailureCause CauseOf(Status status);

// A failure with this status and reason (without the file name), its cause by CauseOf.
EntryFailure FailureOf(Status status, std::string reason);

// Renders the photo and writes it, as one pipeline from the decoder to the encoder (DrawPhoto,
// WritePicture): no whole-image copy of its own. Returns why it failed (an English message, without the file
// name), or nullopt when the file was written. An output path that is the source itself is never written.
std::optional<EntryFailure> RenderAndWrite(const PhotoJob& job);

// Whether two paths name the same file (also through links and "." or ".." in a path).
bool IsSameFile(const std::string& a, const std::string& b);

struct ImageHeader {
    Status status = Status::GenericError;
    int width = 0; // after the EXIF orientation; 0 when status is not Ok
    int height = 0;
};

// Reads the size from the file's header only; no pixel is decoded.
ImageHeader ReadImageHeader(const std::string& path);

// Whether an existing file is a whole image, to be kept rather than written again: one the command line
// wrote to its end (its mark ends it), or, without the mark (a file of an earlier version or another
// program), one that ends with its format's closing bytes where it has them (JPEG, PNG, GIF) and whose
// every pixel decodes. An empty or cut-off file is not.
bool IsWholeImageFile(const std::string& path);

} // namespace zorvanta
