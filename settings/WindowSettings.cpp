#include "settings/WindowSettings.h"

#include "settings/IniFile.h"

#include <algorithm>

namespace zorvanta {

namespace {

const char* const SectionSettings = "Ustawienia";
const char* const SectionLook = "Look";

int ReadClamped(const IniFile& ini, const char* key, int current, int low, int high) {
    return std::clamp(ini.ReadInteger(SectionLook, key, current), low, high);
}

} // namespace

std::string SettingsFilePath(const std::string& folder) {
    if (folder.empty())
        return "vindoral.ini";
    return folder.back() == '/' ? folder + "vindoral.ini" : folder + "/vindoral.ini";
}

WindowSettingsValues ReadWindowSettings(const std::string& iniPath, const WindowSettingsValues& current) {
    const IniFile ini(iniPath);
    WindowSettingsValues v = current;
    v.checkUpdate = ini.ReadBool(SectionSettings, "Wersja", current.checkUpdate);
    v.top = ReadClamped(ini, "Top", current.top, MinWindowCoordinate, MaxWindowCoordinate);
    v.left = ReadClamped(ini, "Left", current.left, MinWindowCoordinate, MaxWindowCoordinate);
    v.width = ReadClamped(ini, "Width1", current.width, 0, MaxWindowExtent);
    v.height = ReadClamped(ini, "Height1", current.height, 0, MaxWindowExtent);
    v.listPaneWidth = ReadClamped(ini, "Width2", current.listPaneWidth, 0, MaxWindowExtent);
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
