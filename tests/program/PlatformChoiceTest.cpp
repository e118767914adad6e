#include "program/PlatformChoice.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlatformChoice, X11IsPreferredInAWaylandSessionUnlessTheUserChose) {
    struct Case {
        const char* qtPlatform;
        const char* waylandDisplay;
        const char* sessionType;
        const char* display;
        std::string platform;
    };
    const Case cases[] = {
        {nullptr, "wayland-0", "wayland", ":0", "xcb"}, // a Wayland desktop with XWayland
        {nullptr, "wayland-0", nullptr, ":0", "xcb"},   // the socket alone says Wayland
        {nullptr, nullptr, "wayland", ":1", "xcb"},     // the session type alone says Wayland
        {"", "wayland-0", "wayland", ":0", "xcb"},      // an empty choice is no choice
        {"wayland", "wayland-0", "wayland", ":0", ""},  // the user's choice stands
        {"offscreen", nullptr, "wayland", ":0", ""},    // whatever it is
        {nullptr, "wayland-0", "wayland", nullptr, ""}, // no X display to go to: Qt decides
        {nullptr, "wayland-0", "wayland", "", ""},      //
        {nullptr, nullptr, "x11", ":0", ""},            // an X11 session: nothing to ask for
        {nullptr, "", "tty", ":0", ""},                 //
        {nullptr, nullptr, nullptr, nullptr, ""},       // nothing known at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qtPlatform ? c.qtPlatform : "-") + " " +
                     (c.waylandDisplay ? c.waylandDisplay : "-") + " " +
                     (c.sessionType ? c.sessionType : "-") + " " + (c.display ? c.display : "-"));
        EXPECT_EQ(zorvanta::PreferredQtPlatform(c.qtPlatform, c.waylandDisplay, c.sessionType, c.display),
                  c.platform);
    }
}
