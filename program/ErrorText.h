#pragma once

#include <string>

namespace zorvanta {

// The message of the application's error box: a full stop is added when the last character sorts after
// '.' (compared as unsigned bytes, so a message ending in a letter, a digit or any non-ASCII character gets
// one; one ending in '.', '!', ')' or a space does not). An empty message stays empty.
std::string WithClosingFullStop(std::string message);

} // namespace zorvanta
