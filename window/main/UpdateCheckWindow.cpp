/*
 * Runs the start-up update check for the main window. It works out the library and caller folders,
 * calls the updater, and turns the outcome into a warning box, a thrown error or the answer
 * whether the program is to end. After the missing-library warning it still returns the check's
 * end-program answer.
 */
#include "window/main/UpdateCheckWindow.h"

#include "update/UpdateCheck.h"
#include "window/main/WindowSettingsWindow.h"

#include <QMessageBox>
#include <stdexcept>

namespace zorvanta {

void ShowUpdaterMissingWarning(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ostrzeżenie"),
                    QStringLiteral("Nie znaleziono wymaganej biblioteki 'update.dll'"), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("UpdaterMissingWarning"));
    box.exec();
}

bool CheckForUpdateWithWarning(QWidget* parent, int flag, const QString& libraryFolder,
                               const QString& callerFolder) {
    const ProgramFolders folders = CurrentProgramFolders();
    // An empty argument falls back to the folder CurrentProgramFolders found; a given folder is
    // used as it is.
    auto folderOr = [](const QString& folder, const std::string& programFolder) {
        return folder.isEmpty() ? programFolder : folder.toStdString();
    };
    const UpdateCheckResult result = CheckForUpdate(folderOr(libraryFolder, folders.updaterFolder), flag,
                                                    folderOr(callerFolder, folders.updaterCallerFolder));
    if (result.outcome == UpdateCheckOutcome::LibraryMissing)
        ShowUpdaterMissingWarning(parent);
    if (result.outcome == UpdateCheckOutcome::Failed)
        throw std::runtime_error(result.failure);
    return result.endProgram;
}

} // namespace zorvanta
