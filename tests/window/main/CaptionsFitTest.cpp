// The main window on a machine without the Wine fonts: the stand-ins for the designed faces are wider, and
// still no caption is clipped.
#include "tests/window/main/ClippedCaptions.h"
#include "tests/window/main/MainWindowAtFirstStart.h"
#include "window/main/TForm1.h"
#include "window/widgets/DesignLook.h"

#include <QApplication>
#include <QFontInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

class CaptionsFitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noCaptionIsClippedInTheStandInFonts() {
        const auto form = OpenMainWindowAtFirstStart();
        QVERIFY(QFontInfo(form->font()).family() != QStringLiteral("Tahoma"));
        for (int tab = 0; tab < form->PageControl1->count(); ++tab) {
            form->PageControl1->setCurrentIndex(tab);
            QCoreApplication::processEvents(); // the tab's group boxes lay out their items when shown
            const QStringList clipped = ClippedCaptions(form.get());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        }
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QTemporaryDir withoutWineFonts;
    InstallFontSubstitutes(withoutWineFonts.path());
    CaptionsFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CaptionsFitTest.moc"
