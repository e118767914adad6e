#pragma once

// The command line's new files carry a small mark of their own (see PhotoJob::outputMark), so that a later
// run, or a later part of a split job, can tell them from the user's photos, and can tell a whole file from
// an empty or cut-off one. The mark is a fixed short text that ends the file, written last (before the
// format's own closing bytes where it has them), in a place every reader passes over:
// - JPEG: a comment (COM) segment before the end-of-image marker;
// - PNG: a "Comment" text chunk before the end chunk;
// - GIF: a comment extension before the trailer;
// - WebP: a chunk of its own ("ZORV") at the end of the RIFF file;
// - AVIF and JPEG XL: a free box at the end of the file (a bare JPEG XL codestream is put in the container
//   for it);
// - TIFF and BMP, which hold their parts by offsets: the text after everything else (a BMP's file size
//   counts it).
// Earlier versions put it at the file's start (JPEG, PNG, GIF, JPEG XL), in a TIFF's ImageDescription or in
// a BMP header's reserved fields: those files are still recognised as the program's.

#include "imaging/OutputNaming.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorvanta {

inline constexpr std::string_view kOutputMarkText = "written by zorvanta-cli";

// Whether the file carries the mark of a new file written by the command line, of this version or an
// earlier one. Reads only the file's first and last bytes (for TIFF its first directory), never its pixels.
bool CarriesOutputMark(const std::string& path);

// Whether the file ends with the mark of its format: a new file of the command line written to its end.
bool EndsWithOutputMark(const std::string& path);

// Whether the file ends with its format's closing bytes (JPEG's end-of-image marker, PNG's end chunk,
// GIF's trailer); true for a format without them (it is whole when it decodes).
bool EndsWithClosingBytes(const std::string& path);

// How many of an encoder's last bytes close the file and go after the mark: JPEG's end-of-image marker
// (2), PNG's end chunk (12), GIF's trailer (1); 0 for the other formats.
std::size_t ClosingBytes(OutputFormat format);

// The bytes that end a marked file of the format: the mark, then the closing bytes (ClosingBytes).
std::vector<unsigned char> TailMark(OutputFormat format);

// Puts the mark at the end of a whole encoded BMP, TIFF, WebP, AVIF or JPEG XL file (the sizes the format
// keeps updated); other formats are left as they are.
void MarkEncodedFile(OutputFormat format, std::vector<unsigned char>& bytes);

} // namespace zorvanta
