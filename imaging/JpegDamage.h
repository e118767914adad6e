#pragma once

// Telling a JPEG whose every pixel decodes from a damaged one. libjpeg reports damaged image data only
// as warnings and goes on, filling what it could not decode with grey; but it also warns of flaws that
// cost no pixel at all (stray bytes between two markers, an unknown JFIF revision). The loader is strict
// and fails on any warning; a file that failed so is then judged here, warning by warning.

#include <string>

namespace zorvanta {

// True when the whole file decodes and every warning libjpeg gives on the way leaves all pixels decoded:
// extraneous bytes before a marker, an unknown JFIF revision, an unknown Adobe colour transform code, a
// bad ICC marker. False for an unreadable file, an error, and every other warning (premature end of the
// data or of the file, bad Huffman or arithmetic codes, a missing restart marker, a broken progression).
bool JpegDecodesWhole(const std::string& path);

} // namespace zorvanta
