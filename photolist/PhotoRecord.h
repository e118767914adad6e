#pragma once

#include <cstdint>
#include <string>

namespace zorvanta {

// The text of one photo list entry: the source path, the source size and the new size between the tags
// "<n>", "<w>", "<h>", "<nw>" and "<nh>", run together with nothing between them.
//
// A path holding '<' or '>' (legal on Linux) would make tag text appear inside the path field. Such a path
// is kept percent-encoded ('%' -> "%25", '<' -> "%3C", '>' -> "%3E") and the record gets one more piece,
// "<e>1</e>", after "</nh>". Every path without '<' and '>' gives the record exactly as designed, '%'
// included, since only the marker says that the path field is encoded.
std::string ComposePhotoRecord(const std::string& path, int32_t w, int32_t h, int32_t nw, int32_t nh);

// The text between the first occurrence of tag (an opening tag such as "<nw>") and the first occurrence of
// its closing tag, both searched from the start of the record; the empty text when either is missing, the
// closing tag does not follow the opening one, or the field is empty.
std::string ExtractTag(const std::string& record, const std::string& tag);

// The source path of a record, decoded when the record marks it as encoded.
std::string PathFromRecord(const std::string& record);

// A record's fields read back as numbers; false when a field is missing or is not a plain 32-bit integer.
struct PhotoRecordFields {
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    int32_t newWidth = 0;
    int32_t newHeight = 0;
};
bool ParsePhotoRecord(const std::string& record, PhotoRecordFields& fields);

} // namespace zorvanta
