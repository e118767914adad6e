/*
 * Tests CheckForUpdateWithWarning. Given a folder without the library, it returns false and shows
 * a single-button warning box owned by the window it was given. Given a test updater and the build
 * root, it returns true and shows no box. Each test arms a zero-delay timer before the call, so
 * the timer's lambda runs once an event loop is running and can see any modal box.
 */
#include "window/main/UpdateCheckWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zorvanta;

class UpdateCheckWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void MissingLibraryShowsTheWarningOwnedByTheWindow() {
        QWidget mainWindow;
        QTemporaryDir emptyDir;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        QWidget* owner = nullptr;
        // The results are copied out and compared after the call returns, because a QVERIFY inside
        // the lambda only returns from the lambda. Clicking OK ends the box's modal loop, so the
        // call can return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(CheckForUpdateWithWarning(&mainWindow, 1, emptyDir.path()), false);
        QCOMPARE(title, QStringLiteral("Ostrzeżenie"));
        QCOMPARE(text, QStringLiteral("Nie znaleziono wymaganej biblioteki 'update.dll'"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, 1);
        QCOMPARE(owner, &mainWindow);
    }

    void AnsweringLibraryShowsNoBox() {
        bool boxSeen = false;
        QTimer::singleShot(0, [&] { boxSeen = QApplication::activeModalWidget() != nullptr; });
        QCOMPARE(CheckForUpdateWithWarning(nullptr, 1, QStringLiteral(TEST_UPDATERS_DIR "/updater_true"),
                                           QStringLiteral(BUILD_ROOT_DIR)),
                 true);
        // If no modal loop ran during the call, the timer has not fired yet. It fires here, where
        // no modal widget exists, so boxSeen stays false.
        QCoreApplication::processEvents();
        QVERIFY(!boxSeen);
    }
};

QTEST_MAIN(UpdateCheckWindowTest)
#include "UpdateCheckWindowTest.moc"
