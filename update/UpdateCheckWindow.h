#pragma once

#include <QString>

class QWidget;

namespace zorvanta {

// The warning shown when "update.dll" cannot be loaded: "Ostrzeżenie", warning icon, a single OK,
// owned by parent. Returns when the user has closed it.
void ShowUpdaterMissingWarning(QWidget* parent);

// The whole check as the main window runs it: asks the updater library in folder (by default the
// updater folder of CurrentProgramFolders) with flag, warns when the library is missing, and returns true
// when the program is to end now.
bool CheckForUpdateWithWarning(QWidget* parent, int flag = 1, const QString& folder = QString());

} // namespace zorvanta
