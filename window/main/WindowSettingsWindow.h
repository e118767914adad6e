#pragma once

#include "settings/ProgramFolders.h"

#include <string>

class QCheckBox;
class QWidget;

namespace zorvanta {

// The program's folders for this run: LocateProgramFolders over the executable's folder and the user's
// configuration folder (QStandardPaths::AppConfigLocation).
ProgramFolders CurrentProgramFolders();

// "vindoral.ini" in the settings folder, the file the window writes: beside the executable, or in the
// user's configuration folder when the program is installed.
std::string WindowSettingsPath();

// The "vindoral.ini" the window reads at start: WindowSettingsPath(), or for an installed program whose
// user has no file yet the one beside the executable when there is one.
std::string WindowSettingsReadPath();

// Applies the settings file to the main window in the designed order: the update switch, then the
// window's top, left, outer width and outer height, then the list pane's width. A value the file does not
// give (missing or unreadable) leaves the window's own: a missing top or left edge stays where the window
// system places the window (applied once it has), a missing width or height keeps the designed outer
// size with its frame. A maximised window is made normal first. When the list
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
