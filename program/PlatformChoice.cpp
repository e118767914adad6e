#include "program/PlatformChoice.h"

#include <string_view>

namespace zorvanta {

namespace {

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

} // namespace

std::string PreferredQtPlatform(const char* qtPlatform, const char* waylandDisplay, const char* sessionType,
                                const char* display) {
    if (IsSet(qtPlatform))
        return {};
    const bool wayland = IsSet(waylandDisplay) || (sessionType && std::string_view(sessionType) == "wayland");
    return wayland && IsSet(display) ? "xcb" : "";
}

} // namespace zorvanta
