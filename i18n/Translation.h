#pragma once

// The program's messages are written in English in the code and marked with N_ (or given to Tr or Polish
// as literals), so that xgettext finds them; po/pl.po holds their Polish, and the build compiles it with
// msgfmt. The command line shows them in the user's language, the window always in Polish.

#include <initializer_list>
#include <string>
#include <string_view>

// Marks an English message for the catalogue; the text itself stays as it is.
#define N_(english) english

namespace zorvanta {

// The catalogues' gettext domain: <locale folder>/pl/LC_MESSAGES/zorvanta.mo.
inline constexpr const char* kTextDomain = "zorvanta";

// Where a program in `executableFolder` finds its catalogues: <prefix>/share/locale when it is installed
// (its bin/ beside share/), else the folder "locale" beside it, where the build puts them.
std::string LocaleFolderOf(const std::string& executableFolder);

// Lets Tr speak the user's language: the messages' locale from the environment (LC_ALL, LC_MESSAGES,
// LANG, and LANGUAGE unless that locale is C), the catalogues from `localeFolder`. A locale that is not
// installed on the system counts as C, as for every other program. Call once at start, before any other
// thread runs; until then Tr gives English.
void StartTranslation(const std::string& localeFolder);

// The message in the language of the user's locale (gettext): what the command line shows. A text that is
// not a message of the catalogue (an exception's text, say) comes back as it is.
std::string Tr(const char* english);

// The message in Polish, the window's language, whatever the user's locale, from the catalogue built into
// the program. Like Tr, any other text comes back as it is.
std::string Polish(const char* english);

// `pattern` with each "%s" replaced by the next of `values`, in order: a translated message with its
// variable parts. "%s" is the only directive; a "%s" without a value is left as it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

} // namespace zorvanta
