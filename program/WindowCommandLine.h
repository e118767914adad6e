#pragma once

// The desktop program's command line: `zorvanta [--help | --version] [PATH...] [-- PATH...]`. The paths are
// files and folders to add to the photo list, as a drop of them would; file managers start the program so
// from "Open with" and from their context menus.

#include <string>
#include <vector>

namespace zorvanta {

enum class WindowStartRequest {
    OpenWindow,  // the window, with the paths (if any) added to its list
    ShowHelp,    // --help: the usage text on standard output, no window
    ShowVersion, // --version: the version line on standard output, no window
};

struct WindowCommandLine {
    WindowStartRequest request = WindowStartRequest::OpenWindow;
    std::vector<std::string> paths; // absolute paths as bytes, in the order given
};

// Reads the arguments that follow the program's name. Every argument is bytes, kept as they are.
//
// - Before "--", an argument that starts with '-' (and is not "-" alone) is an option: "--help" and
//   "--version" (the first of them decides), or else one of Qt's own options or an unknown one, which is
//   ignored. Qt's options that take a value (-platform xcb, -style fusion, ...) take the next argument with
//   them, so that the value is not read as a path either.
// - After "--" every argument is a path, whatever its first character.
// - A path that is not absolute is taken relative to workingFolder (an absolute path, "/" included);
//   without one (empty: the working folder is gone) such a path is left out. "." segments and doubled '/'
//   are dropped, and leading ".." segments of a relative path climb the working folder; a path that ends in
//   '/' (or in "/.", or is ".") keeps a closing '/'.
// - A "file://" URI (file managers pass them too) gives its percent-decoded local path; a URI of another
//   host, an empty argument and a path holding a NUL byte are left out.
// A path that names nothing or no photo is kept: it is left out later, as a dropped one would be.
WindowCommandLine ReadWindowCommandLine(const std::vector<std::string>& arguments,
                                        const std::string& workingFolder);

// What --help prints (ends with a line end), in Polish.
std::string WindowHelpText();

// What --version prints: "zorvanta (Zorvanta) 1.0.9" and a line end.
std::string WindowVersionText();

} // namespace zorvanta
