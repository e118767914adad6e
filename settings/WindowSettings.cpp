/*
 * Maps the main window's saved state to an INI file: Wersja in section Ustawienia holds the update
 * switch, and Top, Left, Width1, Height1 and Width2 in section Look hold the window rectangle and
 * the list pane's width.
 */
#include "settings/WindowSettings.h"

#include "settings/IniFile.h"

#include <algorithm>

namespace zorvanta {

namespace {

const char* const SectionSettings = "Ustawienia";
const char* const SectionLook = "Look";

// A key without an integer stays empty, so the window keeps its own value; any other value is
// clamped, so a Width1 of 20000 reads as 16384.
std::optional<int> ReadClamped(const IniFile& ini, const char* key, int low, int high) {
    const std::optional<int> value = ini.ReadInteger(SectionLook, key);
    return value ? std::optional<int>(std::clamp(*value, low, high)) : std::nullopt;
}

} // namespace

std::string SettingsFilePath(const std::string& folder) {
    if (folder.empty())
        return "vindoral.ini";
    // A trailing slash is not doubled: "cfg" and "cfg/" both give "cfg/vindoral.ini".
    return folder.back() == '/' ? folder + "vindoral.ini" : folder + "/vindoral.ini";
}

StoredWindowSettings ReadWindowSettings(const std::string& iniPath) {
    const IniFile ini(iniPath);
    StoredWindowSettings v;
    // Any nonzero integer turns the check on.
    if (const std::optional<int> on = ini.ReadInteger(SectionSettings, "Wersja"))
        v.checkUpdate = *on != 0;
    v.top = ReadClamped(ini, "Top", MinWindowCoordinate, MaxWindowCoordinate);
    v.left = ReadClamped(ini, "Left", MinWindowCoordinate, MaxWindowCoordinate);
    v.width = ReadClamped(ini, "Width1", 0, MaxWindowExtent);
    v.height = ReadClamped(ini, "Height1", 0, MaxWindowExtent);
    v.listPaneWidth = ReadClamped(ini, "Width2", 0, MaxWindowExtent);
    return v;
}

void WriteWindowSettings(const std::string& iniPath, const WindowSettingsValues& values) {
    IniFile ini(iniPath);
    ini.WriteBool(SectionSettings, "Wersja", values.checkUpdate);
    ini.WriteInteger(SectionLook, "Top", values.top);
    ini.WriteInteger(SectionLook, "Left", values.left);
    ini.WriteInteger(SectionLook, "Width1", values.width);
    ini.WriteInteger(SectionLook, "Height1", values.height);
    ini.WriteInteger(SectionLook, "Width2", values.listPaneWidth);
}

} // namespace zorvanta
