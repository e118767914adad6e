#pragma once

// A file name on Linux is bytes, not text. The photo list keeps its records as UTF-16 text (the list
// control's item texts), so a path goes into text in a form that gives the same bytes back.

#include <string>

namespace zorvanta {

// The path's bytes as UTF-16: valid UTF-8 is decoded as usual, and each byte that is not part of a valid
// UTF-8 sequence becomes the lone surrogate U+DC80..U+DCFF (codes that decoded UTF-8 never holds). For a
// path in valid UTF-8 the text is the ordinary one.
std::u16string PathToUtf16(const std::string& bytes);

// The bytes back: the inverse of PathToUtf16. Any other text becomes its UTF-8 (a lone surrogate outside
// U+DC80..U+DCFF as U+FFFD).
std::string PathFromUtf16(const std::u16string& text);

} // namespace zorvanta
