/*
 * Tests how the window program's arguments and a working folder become a start request and a list
 * of absolute paths. The first test covers the path rules: relative names are joined to the
 * working folder, '.' and leading '..' are resolved as text, options and their values are dropped,
 * and local file URIs are decoded. The second test shows that --help or --version before '--'
 * decides the request and leaves no paths.
 */
#include "program/WindowCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zorvanta::ReadWindowCommandLine;
using zorvanta::WindowStartRequest;
using Strings = std::vector<std::string>;

// Options are dropped whether they are known or not. -platform, -style and --qwindowtitle take the
// next argument with them, '--' ends the options, and a lone '-' is a path.
TEST(WindowCommandLine, PathsBecomeAbsoluteInTheirOrderAndOptionsAreLeftOut) {
    struct Case {
        const char* what;
        Strings arguments;
        std::string workingFolder;
        Strings paths;
    };
    // The byte that is not UTF-8 must pass through unchanged, both in an absolute path and when
    // joined to the working folder.
    const std::string latin1 = "/home/ola/zdj\xea"
                               "cie.jpg"; // "zdjęcie" in ISO 8859-2: not UTF-8
    // Only leading '..' climbs the working folder, and it stops at the root. Later '..' stays,
    // while '.' and doubled slashes go, and a trailing slash stays. A file URI is decoded and
    // loses its query and fragment. Only an empty host or localhost counts as local, and a decoded
    // NUL drops the path. Without a working folder a relative name is dropped.
    const Case cases[] = {
        {"nothing", {}, "/home/ola", {}},
        {"as a file manager passes them",
         {"/a/b.jpg", "/a/folder", "/c/d.PNG"},
         "/x",
         {"/a/b.jpg", "/a/folder", "/c/d.PNG"}},
        {"relative to the working folder",
         {"b.jpg", "sub/", "./c.png"},
         "/home/ola",
         {"/home/ola/b.jpg", "/home/ola/sub/", "/home/ola/c.png"}},
        {"the working folder itself", {"."}, "/home/ola", {"/home/ola/"}},
        {"the root", {"/", "..", "../../../x.jpg"}, "/", {"/", "/", "/x.jpg"}},
        {"climbing the working folder",
         {"../a.jpg", "../../b"},
         "/home/ola/zdjęcia",
         {"/home/ola/a.jpg", "/home/b"}},
        {"a '..' after a named folder stays (it may be a link)",
         {"sub/../a.jpg", "/p/./q//r.jpg"},
         "/w",
         {"/w/sub/../a.jpg", "/p/q/r.jpg"}},
        {"a file named as a folder stays one", {"a.jpg/", "a.jpg/."}, "/w", {"/w/a.jpg/", "/w/a.jpg/"}},
        {"bytes that are not UTF-8",
         {latin1, "zdj\xea"
                  "cie.jpg"},
         "/home/ola",
         {latin1, latin1}},
        {"a path that names nothing is kept (left out later, as dropped)",
         {"/nie/ma/tego.jpg"},
         "/",
         {"/nie/ma/tego.jpg"}},
        {"a lone dash is a path", {"-"}, "/w", {"/w/-"}},
        {"options are left out, known or not",
         {"-reverse", "-x.jpg", "--cokolwiek", "a.jpg", "-widgetcount"},
         "/w",
         {"/w/a.jpg"}},
        {"Qt's options take their values along",
         {"-platform", "xcb", "a.jpg", "-style", "fusion", "--qwindowtitle", "T", "b.jpg"},
         "/w",
         {"/w/a.jpg", "/w/b.jpg"}},
        {"a value joined by '=' is no separate argument", {"-style=fusion", "a.jpg"}, "/w", {"/w/a.jpg"}},
        {"after -- everything is a path",
         {"--", "-x.jpg", "--help", "--", "-platform"},
         "/w",
         {"/w/-x.jpg", "/w/--help", "/w/--", "/w/-platform"}},
        {"empty arguments name nothing", {"", "a.jpg", ""}, "/w", {"/w/a.jpg"}},
        {"without a working folder only absolute paths", {"a.jpg", "/b.jpg", "."}, "", {"/b.jpg"}},
        {"file URIs",
         {"file:///home/ola/a%20b.jpg", "FILE://localhost/c%23d.png", "file:///e.jpg?x#y"},
         "/w",
         {"/home/ola/a b.jpg", "/c#d.png", "/e.jpg"}},
        {"URI bytes that are not UTF-8, and a lone %",
         {"file:///zdj%EAcie.jpg", "file:///100%.jpg"},
         "/w",
         {"/zdj\xea"
          "cie.jpg",
          "/100%.jpg"}},
        {"URIs that name no local file",
         {"file://serwer/a.jpg", "file://", "file:///a%00.jpg", "file:a.jpg"},
         "/w",
         {"/w/file:a.jpg"}},
        {"a NUL byte names nothing", {std::string("a\0.jpg", 6)}, "/w", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zorvanta::WindowCommandLine read = ReadWindowCommandLine(c.arguments, c.workingFolder);
        // No argument here is a help or version request, so every case opens the window.
        EXPECT_EQ(read.request, WindowStartRequest::OpenWindow);
        EXPECT_EQ(read.paths, c.paths);
    }
}

// Only the exact long names count, and the first one decides. A value taken by -style, or anything
// after '--', is not an option.
TEST(WindowCommandLine, HelpAndVersionBeforeTheEndOfOptionsDecide) {
    struct Case {
        Strings arguments;
        WindowStartRequest request;
    };
    const Case cases[] = {
        {{"--help"}, WindowStartRequest::ShowHelp},
        {{"a.jpg", "--version", "b.jpg"}, WindowStartRequest::ShowVersion},
        {{"--version", "--help"}, WindowStartRequest::ShowVersion}, // the first one
        {{"-platform", "xcb", "--help"}, WindowStartRequest::ShowHelp},
        {{"-style", "--help", "a.jpg"}, WindowStartRequest::OpenWindow}, // the style's value
        {{"--", "--help"}, WindowStartRequest::OpenWindow},
        {{"-help", "-h", "-v", "--Help"}, WindowStartRequest::OpenWindow}, // only the two long names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const zorvanta::WindowCommandLine read = ReadWindowCommandLine(c.arguments, "/w");
        EXPECT_EQ(read.request, c.request);
        if (c.request != WindowStartRequest::OpenWindow) {
            EXPECT_TRUE(read.paths.empty());
        }
    }
}
