#include "program/WindowCommandLine.h"

#include "i18n/Translation.h"
#include "program/ProgramConstants.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zorvanta {

namespace {

// Qt's own options that take the next argument as their value (QGuiApplication's, QApplication's and the
// X11 platform's), as Qt reads them: with one dash or two.
bool IsQtOptionWithValue(std::string_view option) {
    static constexpr std::array<std::string_view, 12> kOptions = {
        "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
        "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
        "-style",           "-stylesheet",         "-display",       "-geometry",
    };
    if (option.substr(0, 2) == "--")
        option.remove_prefix(1);
    return std::find(kOptions.begin(), kOptions.end(), option) != kOptions.end();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" becomes its byte; a '%' not followed by two hexadecimal digits stays as it is.
std::string PercentDecoded(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// Whether text starts with prefix (written in lower case), ASCII letters compared without regard to case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char given) {
               return (given >= 'A' && given <= 'Z' ? given - 'A' + 'a' : given) == expected;
           });
}

// The local path of a "file://" URI (empty host or "localhost"), query and fragment left off; empty for
// any other host.
std::string PathOfFileUri(std::string_view uri) {
    uri.remove_prefix(std::string_view("file://").size());
    if (StartsWithNoCase(uri, "localhost/"))
        uri.remove_prefix(std::string_view("localhost").size());
    if (uri.empty() || uri.front() != '/')
        return {};
    uri = uri.substr(0, uri.find_first_of("?#"));
    return PercentDecoded(uri);
}

std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> segments;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, slash - start);
        if (!segment.empty() && segment != ".")
            segments.push_back(segment);
        start = slash + 1;
    }
    return segments;
}

// The path made absolute against the working folder, without "." segments and doubled '/'. Only the leading
// ".." segments of a relative path are resolved: the working folder holds no links (the system gives it so),
// but a ".." after a link named in the path leads where the link's target is, which the text cannot tell.
std::string AbsolutePath(std::string_view path, std::string_view workingFolder) {
    const bool relative = path.front() != '/';
    std::vector<std::string_view> segments;
    std::vector<std::string_view> own = Segments(path);
    auto next = own.begin();
    if (relative) {
        segments = Segments(workingFolder);
        for (; next != own.end() && *next == ".."; ++next) {
            if (!segments.empty())
                segments.pop_back();
        }
    }
    segments.insert(segments.end(), next, own.end());
    std::string absolute;
    for (std::string_view segment : segments) {
        absolute += '/';
        absolute += segment;
    }
    const bool endsAsFolder = path.back() == '/' || path == "." || path.ends_with("/.");
    if (absolute.empty() || endsAsFolder)
        absolute += '/';
    return absolute;
}

// The absolute path an argument names; empty when it names none.
std::string PathOfArgument(const std::string& argument, const std::string& workingFolder) {
    std::string path = StartsWithNoCase(argument, "file://") ? PathOfFileUri(argument) : argument;
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    if (path.front() != '/' && workingFolder.empty())
        return {};
    return AbsolutePath(path, workingFolder);
}

} // namespace

WindowCommandLine ReadWindowCommandLine(const std::vector<std::string>& arguments,
                                        const std::string& workingFolder) {
    WindowCommandLine commandLine;
    bool options = true;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && argument.size() > 1 && argument.front() == '-') {
            if (argument == "--help" || argument == "--version") {
                commandLine.request =
                    argument == "--help" ? WindowStartRequest::ShowHelp : WindowStartRequest::ShowVersion;
                commandLine.paths.clear();
                return commandLine;
            }
            if (IsQtOptionWithValue(argument))
                ++i;
            continue;
        }
        if (std::string path = PathOfArgument(argument, workingFolder); !path.empty())
            commandLine.paths.push_back(std::move(path));
    }
    return commandLine;
}

std::string WindowHelpText() {
    return Polish(N_("Usage: zorvanta [PATH...]\n"
                     "Opens the Zorvanta window, which resizes batches of photos, and adds the given\n"
                     "photos (bmp, jpg, jpeg, tif, tiff, png, gif) and folders (walked with their\n"
                     "subfolders) to its list.\n"
                     "\n"
                     "  --help     show this help and exit\n"
                     "  --version  show the version and exit\n"
                     "  --         every later argument is a path, even one that starts with '-'\n"
                     "\n"
                     "Other arguments that start with '-' are ignored. zorvanta-cli resizes photos\n"
                     "without a window.\n"));
}

std::string WindowVersionText() {
    return std::string("zorvanta (") + ProductName + ") " + VersionText + "\n";
}

} // namespace zorvanta
