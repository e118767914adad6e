#include "update/UpdateCheckWindow.h"

#include "update/UpdateCheck.h"

#include <QCoreApplication>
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
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    const UpdateCheckResult result = CheckForUpdate(dir.toStdString(), flag);
    if (result.outcome == UpdateCheckOutcome::LibraryMissing)
        ShowUpdaterMissingWarning(parent);
    return result.endProgram;
}

} // namespace zorvanta
