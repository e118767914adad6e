#include "update/UpdateCheckWindow.h"

#include "settings/WindowSettingsWindow.h"
#include "update/UpdateCheck.h"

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
    const std::string updaterFolder = CurrentProgramFolders().updaterFolder;
    auto folderOr = [&](const QString& folder) {
        return folder.isEmpty() ? updaterFolder : folder.toStdString();
    };
    const UpdateCheckResult result = CheckForUpdate(folderOr(libraryFolder), flag, folderOr(callerFolder));
    if (result.outcome == UpdateCheckOutcome::LibraryMissing)
        ShowUpdaterMissingWarning(parent);
    if (result.outcome == UpdateCheckOutcome::Failed)
        throw std::runtime_error(result.failure);
    return result.endProgram;
}

} // namespace zorvanta
