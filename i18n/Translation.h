#pragma once

// The program's messages are written in English in the code and marked with N_ for the catalogue
// (po/zorvanta.pot, po/pl.po). The command line shows them in the user's language; the window always in
// Polish.

#include <string>

// Marks an English message for the catalogue; the text itself stays as it is.
#define N_(english) english

namespace zorvanta {

// The message in the language of the user's locale (LC_MESSAGES, LANGUAGE): what the command line shows.
std::string Tr(const char* english);

// The message in Polish, the window's language, whatever the user's locale.
std::string Polish(const char* english);

} // namespace zorvanta
