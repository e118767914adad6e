#pragma once

#include <QString>

class QWidget;

namespace zorvanta {

// The warning shown when "update.dll" cannot be loaded: "Ostrzeżenie", warning icon, a single OK,
// owned by parent. Returns when the user has closed it.
void ShowUpdaterMissingWarning(QWidget* parent);

// The whole check as the main window runs it: asks the updater library in libraryFolder through the caller
// program in callerFolder (by default the updater and caller folders of CurrentProgramFolders) with flag,
// warns when the library is missing, and returns true when the program is to end now. A call that brought no
// answer (the library crashed) throws std::runtime_error with the message, for the application's error
// box; the program goes on.
bool CheckForUpdateWithWarning(QWidget* parent, int flag = 1, const QString& libraryFolder = QString(),
                               const QString& callerFolder = QString());

} // namespace zorvanta
