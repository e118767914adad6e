#include "update/UpdateCheckWindow.h"

#include "settings/WindowSettingsWindow.h"
#include "update/UpdateCheck.h"

#include <QMessageBox>

namespace zorvanta {

void ShowUpdaterMissingWarning(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ostrzeżenie"),
                    QStringLiteral("Nie znaleziono wymaganej biblioteki 'update.dll'"), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("UpdaterMissingWarning"));
    box.exec();
}

bool CheckForUpdateWithWarning(QWidget* parent, int flag, const QString& folder) {
    const std::string dir = folder.isEmpty() ? CurrentProgramFolders().updaterFolder : folder.toStdString();
    const UpdateCheckResult result = CheckForUpdate(dir, flag);
    if (result.outcome == UpdateCheckOutcome::LibraryMissing)
        ShowUpdaterMissingWarning(parent);
    return result.endProgram;
}

} // namespace zorvanta
