#pragma once

#include <optional>
#include <string>

namespace zorvanta {

// What the settings file keeps of the main window between runs.
struct WindowSettingsValues {
    bool checkUpdate = false; // the update check at start ("Wersja")
    int top = 0;              // outer rectangle on the screen, frame included
    int left = 0;
    int width = 0;
    int height = 0;
    int listPaneWidth = 426; // 0 when the list pane is collapsed
};

// Bounds that keep stored geometry from upsetting the window: positions stay within the desktop's
// coordinate range (a window may still sit off the visible screen), sizes within what a window can have.
inline constexpr int MinWindowCoordinate = -32768;
inline constexpr int MaxWindowCoordinate = 32767;
inline constexpr int MaxWindowExtent = 16384;

// "vindoral.ini" in the given folder (the executable's folder).
std::string SettingsFilePath(const std::string& folder);

// What the settings file says: each value as read, or nothing when it is missing or not an integer (the
// window then keeps its own: the system's position, the designed size).
struct StoredWindowSettings {
    std::optional<bool> checkUpdate;
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> listPaneWidth;
};

// Reads "Ustawienia"/"Wersja", then "Look"/"Top", "Left", "Width1", "Height1", "Width2". Positions are
// clamped to the coordinate range, sizes to 0..MaxWindowExtent. Never creates or changes the file.
StoredWindowSettings ReadWindowSettings(const std::string& iniPath);

// Writes "Ustawienia"/"Wersja" as "1"/"0", then "Look"/"Top", "Left", "Width1", "Height1", "Width2",
// each at once. Throws IniWriteError ("Unable to write to <path>") at the first value that cannot be
// written; the file then keeps its content from before that value.
void WriteWindowSettings(const std::string& iniPath, const WindowSettingsValues& values);

} // namespace zorvanta
