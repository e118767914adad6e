#pragma once

#include "settings/ProgramFolders.h"

#include <string>

class QCheckBox;
class QWidget;

namespace zorvanta {

// The program's folders for this run: LocateProgramFolders over the executable's folder and the user's
// configuration folder (QStandardPaths::AppConfigLocation).
ProgramFolders CurrentProgramFolders();

// "vindoral.ini" in the settings folder: beside the executable, or in the user's configuration folder
// when the program is installed.
std::string WindowSettingsPath();

// Applies the settings file to the main window in the designed order: the update switch, then the
// window's top, left, outer width and outer height, then the list pane's width. Each value's default
// is what the window has when it is read. A maximised window is made normal first. When the list
// pane sits in a QSplitter its width is set through the splitter (give the pane stretch factor 0 so
// the splitter keeps it). Never creates or changes the file.
void ApplyWindowSettings(QWidget& window, QWidget& listPane, QCheckBox& updateSwitch,
                         const std::string& iniPath);

// Writes the settings file in the designed order: the update switch, the window's outer rectangle
// (the maximised rectangle when maximised, the restored one when minimised) and the list pane's
// width (0 when collapsed). Makes the file's folder when it is missing. Throws IniWriteError ("Unable to
// write to <path>") when the file cannot be written; a close handler lets it reach the application's error
// box and still closes.
void StoreWindowSettings(const QWidget& window, const QWidget& listPane, const QCheckBox& updateSwitch,
                         const std::string& iniPath);

} // namespace zorvanta
