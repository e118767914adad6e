/*
 * Sets up the application object: name, version, icon, font substitutes and Qt's Polish texts.
 * Exceptions that escape event delivery go to one modal error box built by MakeErrorBox. main()
 * also calls ShowException and CurrentExceptionMessage for what escapes while the window is being
 * built.
 */
#include "window/main/ZorvantaApplication.h"

#include "program/ErrorText.h"
#include "program/ProgramConstants.h"
#include "window/widgets/DesignLook.h"

#include <QLibraryInfo>
#include <exception>

ZorvantaApplication::ZorvantaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromUtf8(zorvanta::ProductName));
    setApplicationVersion(QString::fromUtf8(zorvanta::VersionText));
    setWindowIcon(ProgramIcon());
    InstallFontSubstitutes();
    // Qt's own texts (the file dialogs, the edit fields' context menu) in Polish, from the system's Qt
    // translations; without them those texts stay English and the program still runs.
    if (qtTexts_.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTexts_);
}

bool ZorvantaApplication::notify(QObject* receiver, QEvent* event) {
    // An exception from any handler stops here. The error box is shown, the event counts as not
    // handled, and the event loop goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(CurrentExceptionMessage());
    }
    return false;
}

std::unique_ptr<QMessageBox> ZorvantaApplication::MakeErrorBox(const QString& message, QWidget* parent) {
    const QString text = QString::fromStdString(zorvanta::WithClosingFullStop(message.toStdString()));
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromUtf8(zorvanta::ProductName),
                                             text, QMessageBox::Ok, parent);
    return box;
}

void ZorvantaApplication::ShowException(const QString& message) {
    MakeErrorBox(message)->exec();
}

QString ZorvantaApplication::CurrentExceptionMessage() {
    try {
        // Rethrowing the exception in flight lets the catch clauses sort it; outside a catch block
        // this throw calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}
