/*
 * Tests ApplyWindowSettings and StoreWindowSettings through INI files written into one temporary
 * directory. MainLike builds the parts they use: a window, a splitter whose left pane is stored,
 * and a check box. Most tests store from a first instance and let it be destroyed, then apply the
 * file to a second instance and show it. This way the second instance only has what the file
 * holds. Other tests feed the functions hand-written files: missing, malformed, oversized or
 * unwritable.
 */
#include "window/main/WindowSettingsWindow.h"
#include "settings/IniFile.h"
#include "settings/WindowSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zorvanta;

namespace {

// The parts of the main window the settings file deals with.
struct MainLike {
    QWidget window;
    QSplitter* splitter;
    QWidget* listPane;
    QCheckBox* updateSwitch;

    // The left pane gets stretch 0 and the right pane stretch 1, so resizing the window changes
    // only the right pane. Collapsible children let the left pane reach width 0 despite its
    // minimum of 20.
    MainLike() {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        splitter = new QSplitter(&window);
        listPane = new QWidget;
        listPane->setMinimumWidth(20);
        splitter->addWidget(listPane);
        splitter->addWidget(new QWidget);
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        splitter->setChildrenCollapsible(true);
        layout->addWidget(splitter);
        updateSwitch = new QCheckBox(&window);
        // This is the client size every fresh MainLike starts with. The edge cases compare against
        // the outer size this gives once shown.
        window.resize(700, 500);
    }
    void Apply(const QString& path) {
        ApplyWindowSettings(window, *listPane, *updateSwitch, path.toStdString());
    }
    void Store(const QString& path) {
        StoreWindowSettings(window, *listPane, *updateSwitch, path.toStdString());
    }
    // Tests compare frameGeometry only after this returns true, since the frame is known once the
    // window is exposed.
    bool Show() {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// Returns an empty array when the file cannot be opened, so contains and startsWith checks fail
// instead of throwing.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class WindowSettingsWindowTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests; each test uses its own file name, except that the edge cases rewrite
    // edges.ini with Truncate.
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void PositionSizePaneAndSwitchSurviveARestart() {
        const QString path = Path("restart.ini");
        QRect outer;
        {
            MainLike first;
            first.window.move(40, 30);
            QVERIFY(first.Show());
            first.splitter->setSizes({300, 400});
            first.updateSwitch->setChecked(true);
            // Width1 and Height1 in the file are this outer size, frame included, not the 700x500
            // client size.
            outer = first.window.frameGeometry(); // the frame included
            first.Store(path);
        }
        QCOMPARE(outer.topLeft(), QPoint(40, 30));
        // Wersja follows the switch: 1 here after checking it, 0 in the missing-folder test where
        // it stays unchecked. Width2 is the pane's 300.
        QCOMPARE(Read(path), QStringLiteral("[Ustawienia]\nWersja=1\n\n[Look]\nTop=30\nLeft=40\nWidth1=%1\n"
                                            "Height1=%2\nWidth2=300\n")
                                 .arg(outer.width())
                                 .arg(outer.height())
                                 .toLatin1());
        MainLike second;
        second.Apply(path);
        QVERIFY(second.Show());
        QCOMPARE(second.window.frameGeometry(), outer);
        QCOMPARE(second.splitter->sizes().at(0), 300);
        QVERIFY(second.updateSwitch->isChecked());
    }

    // A maximised window stores its maximised rectangle. It reopens as a normal window covering
    // that same rectangle.
    void MaximisedWindowOpensNormalWithItsMaximisedRectangle() {
        const QString path = Path("maximised.ini");
        QRect maximised;
        {
            MainLike first;
            first.window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&first.window));
            QTRY_VERIFY(first.window.isMaximized());
            maximised = first.window.frameGeometry();
            first.Store(path);
        }
        MainLike second;
        second.Apply(path);
        QVERIFY(second.Show());
        QVERIFY(!second.window.isMaximized());
        QCOMPARE(second.window.frameGeometry(), maximised);
    }

    void CollapsedPaneStoresZeroAndOpensCollapsed() {
        const QString path = Path("collapsed.ini");
        {
            MainLike first;
            QVERIFY(first.Show());
            // Pane 0 is kept even though the pane's minimum width is 20, because the splitter's
            // children are collapsible.
            first.splitter->setSizes({0, 700});
            first.Store(path);
        }
        QVERIFY(Read(path).contains("Width2=0\n"));
        MainLike second;
        second.Apply(path);
        QVERIFY(second.Show());
        QCOMPARE(second.splitter->sizes().at(0), 0);
    }

    void MissingOrBadValuesKeepTheWindowAsItIs() {
        MainLike w;
        w.window.move(15, 25);
        const QRect before = w.window.frameGeometry();
        // A missing file is neither created nor allowed to change the window or the switch.
        w.Apply(Path("absent.ini"));
        QVERIFY(!QFile::exists(Path("absent.ini")));
        QCOMPARE(w.window.frameGeometry(), before);
        QVERIFY(!w.updateSwitch->isChecked());

        const QString path = Path("bad.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Top=abc is ignored and Left=77 is applied. Width1=-400 and the huge Height1 are bounded,
        // so the width stays at least 1 and the height at most MaxWindowExtent.
        f.write("[Look]\nTop=abc\nLeft=77\nWidth1=-400\nHeight1=99999999\n");
        f.close();
        w.Apply(path);
        QCOMPARE(w.window.frameGeometry().top(), before.top());
        QCOMPARE(w.window.frameGeometry().left(), 77);
        QVERIFY(w.window.width() >= 1 && w.window.height() <= MaxWindowExtent);
    }

    void MissingEdgeOrSideKeepsTheSystemsPlaceAndTheDesignedOuterSize() {
        // Where the system places a new window, and its outer size with frame and caption, without a file.
        QRect placed;
        {
            MainLike fresh;
            QVERIFY(fresh.Show());
            placed = fresh.window.frameGeometry();
        }
        struct Case {
            const char* look;
            QRect outer;
        };
        // Each field that is absent, empty or not a number keeps the fresh window's value, and
        // each valid field overrides only its own edge or size. For example, "Width1=650" moves
        // nothing and keeps the placed height.
        const Case cases[] = {
            {"Top=abc\nLeft=77\n", {77, placed.top(), placed.width(), placed.height()}},
            {"Left=77\n", {77, placed.top(), placed.width(), placed.height()}},
            {"Top=66\nLeft=\n", {placed.left(), 66, placed.width(), placed.height()}},
            {"Width1=650\n", {placed.left(), placed.top(), 650, placed.height()}},
            {"Height1=420\nWidth1=x\n", {placed.left(), placed.top(), placed.width(), 420}},
            {"Top=60\nLeft=70\nWidth1=650\nHeight1=420\n", {70, 60, 650, 420}},
        };
        for (const Case& c : cases) {
            const QString path = Path("edges.ini");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("[Look]\n") + c.look);
            f.close();
            MainLike w;
            w.Apply(path);
            QVERIFY(w.Show());
            // The window may be placed after it is exposed, so the comparison retries for up to
            // 2000 ms.
            QTRY_COMPARE_WITH_TIMEOUT(w.window.frameGeometry(), c.outer, 2000);
        }
    }

    void ListPaneWiderThanTheWindowIsClampedAndStoredClamped() {
        // The divider stays inside the window; what the window shows is what the file then keeps.
        const QString path = Path("wide-pane.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A stored pane of 5000 is far wider than the 700-wide window, so showing it must clamp
        // it.
        f.write("[Look]\nWidth2=5000\n");
        f.close();
        MainLike w;
        w.Apply(path);
        QVERIFY(w.Show());
        const int pane = w.splitter->sizes().at(0);
        // On failure, the message shows the pane width that was actually applied.
        QVERIFY2(pane + w.splitter->handleWidth() <= w.splitter->width(), qPrintable(QString::number(pane)));
        w.Store(path);
        QVERIFY(Read(path).contains(QStringLiteral("Width2=%1\n").arg(pane).toLatin1()));
    }

    void UnwritableFileIsReportedWithItsPath() {
        MainLike w;
        // A directory with the file's name makes the write fail. The error names the full path
        // after "Unable to write to ".
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.ini")));
        const QString path = Path("taken.ini");
        try {
            w.Store(path);
            QFAIL("no error");
        } catch (const IniWriteError& e) {
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Unable to write to ") + path);
        }
    }

    void FileInAMissingConfigurationFolderIsWrittenThere() {
        // An installed program's first close: the user's configuration folder does not exist yet.
        const QString path = Path("home/.config/Zorvanta/vindoral.ini");
        MainLike w;
        // Store creates the missing parent folders before writing.
        w.Store(path);
        QVERIFY(Read(path).startsWith("[Ustawienia]\nWersja=0\n"));
    }

    void RunFromItsBuildTheFileStaysBesideTheExecutable() {
        // Test mode keeps QStandardPaths away from the user's real folders. A test executable is
        // not installed, so the settings file and both updater folders are the executable's own
        // folder.
        QStandardPaths::setTestModeEnabled(true);
        const ProgramFolders folders = CurrentProgramFolders();
        QVERIFY(!folders.installed);
        QCOMPARE(QString::fromStdString(WindowSettingsPath()),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/vindoral.ini"));
        QCOMPARE(QString::fromStdString(folders.updaterFolder), QCoreApplication::applicationDirPath());
        QCOMPARE(QString::fromStdString(folders.updaterCallerFolder), QCoreApplication::applicationDirPath());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The test object, and with it the temporary directory, lives until qExec has run every test.
    WindowSettingsWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "WindowSettingsWindowTest.moc"
