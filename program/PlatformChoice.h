#pragma once

#include <string>

namespace zorvanta {

// The Qt platform the program asks for, from the environment it was started in (each value null when
// unset): "xcb" in a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland") that offers an X
// display too (DISPLAY set), because the window's stored position and the about window's centring need
// X11 (through XWayland); empty, for Qt's own choice, otherwise or when the user chose a platform with
// QT_QPA_PLATFORM.
std::string PreferredQtPlatform(const char* qtPlatform, const char* waylandDisplay, const char* sessionType,
                                const char* display);

} // namespace zorvanta
