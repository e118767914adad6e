#pragma once

// The command line's new files carry a small mark of their own (see PhotoJob::outputMark), so that a later
// run, or a later part of a split job, can tell them from the user's photos. The mark is a fixed short
// text in a place every reader passes over:
// - JPEG: a comment (COM) segment right after the JFIF segment;
// - PNG: a "Comment" text chunk right after the header chunk;
// - GIF: a comment extension right after the global colour table;
// - TIFF: the first directory's ImageDescription;
// - BMP, which holds no metadata: the file header's two reserved fields, "Zo" and "rv";
// - WebP: a chunk of its own ("ZORV") at the end of the RIFF file;
// - AVIF: a free box at the end of the file (boxes before it are found by their offsets, which must not
//   move);
// - JPEG XL: a free box right after the container's file type box (a bare codestream is put in the
//   container for it).

#include "imaging/OutputNaming.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorvanta {

inline constexpr std::string_view kOutputMarkText = "written by zorvanta-cli";

// Whether the file carries the mark of a new file written by the command line. Reads only the file's
// first bytes (for TIFF its first directory, for WebP and AVIF its last bytes), never its pixels.
bool CarriesOutputMark(const std::string& path);

// The mark as a JPEG, PNG or GIF carries it, to go at HeadInsertionPoint; empty for the other formats.
std::vector<unsigned char> HeadMark(OutputFormat format);

// Puts the mark into a whole encoded BMP, WebP, AVIF or JPEG XL file; other formats are left as they are.
void MarkEncodedFile(OutputFormat format, std::vector<unsigned char>& bytes);

} // namespace zorvanta
