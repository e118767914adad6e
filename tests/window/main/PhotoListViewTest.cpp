// The photo list on the main window: how rows are drawn, the header, sorting, removing, moving, and the
// click that previews the focused entry.
#include "photolist/PhotoRecord.h"
#include "tests/window/main/MainWindowAtFirstStart.h"
#include "window/main/TForm1.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/DesignLook.h"
#include "window/widgets/ListBox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Record(const std::string& path, int w = 800, int h = 600, int nw = 100, int nh = 75) {
    return zorvanta::ComposePhotoRecord(path, w, h, nw, nh);
}

// The list as the test sets it up: entries named by their paths, with marks and focus.
zorvanta::PhotoListModel List(const std::vector<std::string>& paths, const std::vector<int>& selected = {},
                              int focused = 0) {
    zorvanta::PhotoListModel list;
    for (const std::string& path : paths)
        list.items.push_back(Record(path));
    list.selected.assign(paths.size(), false);
    for (int row : selected)
        list.selected[row] = true;
    list.focused = focused;
    return list;
}

QStringList Paths(const zorvanta::PhotoListModel& list) {
    QStringList paths;
    for (const std::string& item : list.items)
        paths << QString::fromStdString(zorvanta::PathFromRecord(item));
    return paths;
}

QList<int> Marked(const zorvanta::PhotoListModel& list) {
    QList<int> rows;
    for (std::size_t row = 0; row < list.selected.size(); ++row)
        if (list.selected[row])
            rows << static_cast<int>(row);
    return rows;
}

// Logs the handlers the window routes to, letting each one run.
struct HandlerLog {
    QStringList calls;
    HandlerLog() {
        TForm1::HandlerProbe = [this](const char* name) {
            calls << QString::fromLatin1(name);
            return false;
        };
    }
    ~HandlerLog() { TForm1::HandlerProbe = nullptr; }
};

// The first column in [from, to) of the row's band whose pixels are not all the row colour; -1 if none.
int FirstInkColumn(const QImage& image, int rowTop, int from, int to, QRgb rowColour) {
    for (int x = from; x < to && x < image.width(); ++x)
        for (int y = rowTop; y < rowTop + 18; ++y)
            if (image.pixel(x, y) != rowColour)
                return x;
    return -1;
}

// The darkest pixel of the row's band in [from, to).
QColor DarkestInk(const QImage& image, int rowTop, int from, int to) {
    QColor darkest = Qt::white;
    for (int x = from; x < to && x < image.width(); ++x)
        for (int y = rowTop; y < rowTop + 18; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
    return darkest;
}

} // namespace

class PhotoListViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    QImage Shot() {
        QCoreApplication::processEvents(); // the list lays out new rows from the event loop
        return form->LListBox1->viewport()->grab().toImage();
    }

private Q_SLOTS:
    void init() {
        form = OpenMainWindowAtFirstStart();
        QVERIFY(form->isActiveWindow());
    }
    void cleanup() { form.reset(); }

    void rowColours() {
        form->LListBox1->SetListState(
            List({"/a/0.jpg", "/a/1.jpg", "/a/2.jpg", "/a/3.jpg", "/a/4.jpg"}, {2, 3}, 4));
        form->Edit1->setFocus(); // no focus rectangle over the rows
        const QImage shot = Shot();
        const quint32 expected[] = {0x00F9FBF9, 0x00FDFFFD, 0x00FBF4EC, 0x00FFF8F0, 0x00F9FBF9};
        for (int row = 0; row < 5; ++row) {
            for (int x : {1, 3, 240, 420})
                QCOMPARE(shot.pixelColor(x, row * 18 + 9), ColorFromBgr(expected[row]));
        }
        // Below the last row: the list's own background.
        QCOMPARE(shot.pixelColor(3, 5 * 18 + 9), ColorFromBgr(0x00FDFFFD));
    }

    // The empty list shows a grey hint centred in it; once an entry exists only the rows and the list's
    // own background show, and the hint is back when the list is empty again.
    void emptyListShowsAHint() {
        form->Edit1->setFocus(); // no focus rectangle in the list
        const QColor background = ColorFromBgr(0x00FDFFFD);
        // The box of every pixel that is not the background, and the darkest of them.
        struct Ink {
            QRect box;
            QColor darkest = Qt::white;
        };
        auto inkBelow = [&](int top) {
            const QImage shot = Shot();
            Ink ink;
            for (int y = top; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c == background)
                        continue;
                    ink.box |= QRect(x, y, 1, 1);
                    if (c.lightness() < ink.darkest.lightness())
                        ink.darkest = c;
                }
            return ink;
        };
        const QRect area = form->LListBox1->viewport()->rect();
        const Ink hint = inkBelow(0);
        QVERIFY(hint.box.height() > 2 * QFontMetrics(form->LListBox1->font()).height());
        QVERIFY2(qAbs(hint.box.center().x() - area.center().x()) <= 2 &&
                     qAbs(hint.box.center().y() - area.center().y()) <= 2,
                 qPrintable(QStringLiteral("hint at %1,%2 %3x%4")
                                .arg(hint.box.x())
                                .arg(hint.box.y())
                                .arg(hint.box.width())
                                .arg(hint.box.height())));
        // Grey, neither black nor coloured.
        QVERIFY2(hint.darkest.lightness() > 80 && hint.darkest.lightness() < 180 &&
                     qAbs(hint.darkest.red() - hint.darkest.blue()) < 8 &&
                     qAbs(hint.darkest.red() - hint.darkest.green()) < 8,
                 qPrintable(hint.darkest.name()));

        form->LListBox1->SetListState(List({"/a/0.jpg"}));
        QVERIFY(inkBelow(18).box.isEmpty());
        form->LListBox1->SetListState(List({}));
        QCOMPARE(inkBelow(0).box, hint.box);
    }

    void columnsFollowTheHeader() {
        const std::string longName = "/foto/" + std::string(60, 'W') + ".jpg";
        form->LListBox1->addItem(QString::fromStdString(Record(longName, 800, 600, 100, 75)));
        form->Edit1->setFocus();
        const QRgb rowColour = ColorFromBgr(0x00F9FBF9).rgb();
        auto check = [&](int section0, int section1) {
            const QImage shot = Shot();
            const int x1 = 2 + section0, x2 = x1 + section1;
            // The name from x = 6 in black, reaching the cover 4 pixels before the first column.
            const int name = FirstInkColumn(shot, 0, 0, x1, rowColour);
            QVERIFY2(name >= 6 && name <= 8, qPrintable(QString::number(name)));
            QVERIFY(FirstInkColumn(shot, 0, x1 - 8, x1 - 4, rowColour) >= 0);
            QColor ink = DarkestInk(shot, 0, 6, x1 - 4);
            QVERIFY(ink.red() < 80 && ink.green() < 80 && ink.blue() < 80);
            // Nothing of it past that point: the size starts at x1 in teal...
            const int size = FirstInkColumn(shot, 0, x1 - 4, x2 - 4, rowColour);
            QVERIFY2(size >= x1 && size <= x1 + 2, qPrintable(QString::number(size)));
            ink = DarkestInk(shot, 0, x1, x2 - 4);
            QVERIFY2(ink.red() + 60 < ink.green() && qAbs(ink.green() - ink.blue()) < 40,
                     qPrintable(ink.name()));
            // ...and the new size at x2 in maroon.
            const int newSize = FirstInkColumn(shot, 0, x2 - 4, shot.width(), rowColour);
            QVERIFY2(newSize >= x2 && newSize <= x2 + 2, qPrintable(QString::number(newSize)));
            ink = DarkestInk(shot, 0, x2, shot.width());
            QVERIFY2(ink.red() > ink.green() + 60 && qAbs(ink.green() - ink.blue()) < 40,
                     qPrintable(ink.name()));
        };
        QHeaderView* header = form->HeaderControl1;
        QCOMPARE(header->sectionSize(0), 246);
        check(246, 80);

        // The user drags the border between the first two sections to the left.
        HandlerLog log;
        QWidget* grip = header->viewport();
        QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(245, 8));
        QTest::mouseMove(grip, QPoint(220, 8));
        QTest::mouseMove(grip, QPoint(200, 8));
        QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(200, 8));
        QVERIFY(log.calls.contains("HeaderControl1SectionResize"));
        const int dragged = header->sectionSize(0);
        QVERIFY2(dragged >= 195 && dragged <= 205, qPrintable(QString::number(dragged)));
        QCOMPARE(header->sectionSize(1), 80);
        check(dragged, 80);

        // A wider list pane gives the first section what the other two leave; that is not the user's.
        log.calls.clear();
        form->Splitter2->setSizes({526, 279});
        QTRY_COMPARE(header->sectionSize(0), 526 - 180);
        QVERIFY(!log.calls.contains("HeaderControl1SectionResize"));
        check(346, 80);
    }

    void missingFieldsDrawAsEmptyTexts() {
        form->LListBox1->addItems({"no tags at all", "<n>/a/b.jpg</n>"});
        form->Edit1->setFocus();
        const QImage shot = Shot(); // draws without a fault
        QCOMPARE(shot.pixelColor(3, 9), ColorFromBgr(0x00F9FBF9));
    }

    void sortByFullPath() {
        // Clicking the other sections or an empty list changes nothing.
        form->HeaderControl1SectionClick(0);
        QCOMPARE(form->LListBox1->count(), 0);
        const std::vector<std::string> paths = {"/d/b/a.jpg",    "/c/z/c.jpg",    "/c/Foto/c.jpg",
                                                "/c/Foto/B.jpg", "/c/Foto/a.jpg", "/c/a/z.jpg"};
        form->LListBox1->SetListState(List(paths, {1, 2}, 4));
        form->HeaderControl1SectionClick(1);
        form->HeaderControl1SectionClick(2);
        QCOMPARE(Paths(form->LListBox1->ListState()),
                 (QStringList{"/d/b/a.jpg", "/c/z/c.jpg", "/c/Foto/c.jpg", "/c/Foto/B.jpg", "/c/Foto/a.jpg",
                              "/c/a/z.jpg"}));

        // "Nazwa pliku": ascending by the whole path, letter case left out; no entry selected afterwards,
        // the focused row stays where it was.
        QTest::mouseClick(form->HeaderControl1->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        const zorvanta::PhotoListModel sorted = form->LListBox1->ListState();
        QCOMPARE(Paths(sorted), (QStringList{"/c/a/z.jpg", "/c/Foto/a.jpg", "/c/Foto/B.jpg", "/c/Foto/c.jpg",
                                             "/c/z/c.jpg", "/d/b/a.jpg"}));
        QVERIFY(Marked(sorted).isEmpty());
        QCOMPARE(sorted.focused, 4);
        QCOMPARE(form->LListBox1->currentRow(), 4);
    }

    void sortKeepsTheFirstVisibleRow() {
        std::vector<std::string> paths;
        for (int i = 0; i < 80; ++i)
            paths.push_back("/p/" + std::to_string((i * 37) % 80 + 100) + ".jpg");
        zorvanta::PhotoListModel list = List(paths, {3}, 30);
        list.top = 25;
        form->LListBox1->SetListState(list);
        QCOMPARE(form->LListBox1->TopIndex(), 25);
        form->HeaderControl1SectionClick(0);
        const zorvanta::PhotoListModel sorted = form->LListBox1->ListState();
        QCOMPARE(Paths(sorted).first(), QStringLiteral("/p/100.jpg"));
        QCOMPARE(Paths(sorted).last(), QStringLiteral("/p/179.jpg"));
        QCOMPARE(sorted.top, 25);
        QCOMPARE(sorted.focused, 30);
    }

    // Photos dropped at once into the window of its designed size: the vertical scroll bar comes, the rows
    // stay the list's width, nothing scrolls sideways, and a recalculation keeps the first visible row, so a
    // click after it lands on the entry it landed on before.
    void rowsNeverScrollSideways() {
        QTemporaryDir dir;
        QStringList photos;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (int i = 0; i < 20; ++i) {
            photos << dir.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(picture.save(photos.last(), "PNG"));
        }
        form->HandleDroppedFiles(photos);
        QCOMPARE(form->LListBox1->count(), 20);
        QCoreApplication::processEvents();
        ListBox* list = form->LListBox1;
        QScrollBar* vertical = list->verticalScrollBar();
        QVERIFY(vertical->isVisible());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(list->visualItemRect(list->item(0)).width(), list->viewport()->width());

        vertical->setValue(vertical->maximum());
        const int top = list->TopIndex();
        QVERIFY(top > 0);
        const QPoint place(30, 5 * 18 + 9);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
        const int clicked = list->currentRow();
        form->RecalculateSizes();
        QCoreApplication::processEvents();
        QCOMPARE(list->TopIndex(), top);
        QCOMPARE(list->indexAt(place).row(), clicked);
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    }

    // The focused row carries a dotted focus rectangle while the list has the keyboard focus, however the
    // row became the focused one: a click, Ctrl+Down (which moves the focus and leaves the selection), a
    // Shift+click or a drag. Selection alone draws none.
    void focusedRowShowsTheFocusRectangle() {
        ListBox* list = form->LListBox1;
        list->setFocus();
        // The rows whose left and right edges are dotted in near-black.
        auto framedRows = [&] {
            const QImage shot = Shot();
            QList<int> rows;
            for (int row = 0; row < list->count(); ++row) {
                int dark = 0;
                for (int y = row * 18; y < row * 18 + 18; ++y)
                    for (int x : {0, shot.width() - 1})
                        dark += shot.pixelColor(x, y).lightness() < 60;
                if (dark >= 12)
                    rows << row;
            }
            return rows;
        };
        // Entries added to the empty list (as a drop adds them): the focus is on the first, and Down goes on
        // from there.
        for (const char* path : {"/a/0.jpg", "/a/1.jpg", "/a/2.jpg", "/a/3.jpg", "/a/4.jpg", "/a/5.jpg"})
            list->addItem(QString::fromStdString(Record(path)));
        QCOMPARE(framedRows(), QList<int>{0});
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(framedRows(), QList<int>{1});

        QWidget* rows = list->viewport();
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(20, 2 * 18 + 9));
        QCOMPARE(framedRows(), QList<int>{2});
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(20, 18 + 9));
        QCOMPARE(framedRows(), QList<int>{1});
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(Marked(list->ListState()), QList<int>{1});
        QCOMPARE(framedRows(), QList<int>{2});
        QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 4 * 18 + 9));
        QCOMPARE(framedRows(), QList<int>{4});
        QTest::mousePress(rows, Qt::LeftButton, {}, QPoint(20, 9));
        QTest::mouseMove(rows, QPoint(20, 3 * 18 + 9));
        QTest::mouseRelease(rows, Qt::LeftButton, {}, QPoint(20, 3 * 18 + 9));
        QCOMPARE(list->currentRow(), 3);
        QCOMPARE(framedRows(), QList<int>{3});
        form->Edit1->setFocus();
        QCOMPARE(framedRows(), QList<int>{});
    }

    void moves_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("times");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<int>("focusedAfter");
        QTest::newRow("up once") << true << 5 << QList<int>{2, 3} << 3 << 1
                                 << QStringList{"0", "2", "3", "1", "4"} << QList<int>{1, 2} << 2;
        QTest::newRow("up twice") << true << 5 << QList<int>{2, 3} << 3 << 2
                                  << QStringList{"2", "3", "0", "1", "4"} << QList<int>{0, 1} << 1;
        QTest::newRow("up three times, the last blocked")
            << true << 5 << QList<int>{2, 3} << 3 << 3 << QStringList{"2", "3", "0", "1", "4"}
            << QList<int>{0, 1} << 1;
        QTest::newRow("down") << false << 5 << QList<int>{1, 3} << 1 << 1
                              << QStringList{"0", "2", "1", "4", "3"} << QList<int>{2, 4} << 2;
        QTest::newRow("focus off the moved rows")
            << false << 5 << QList<int>{1, 3} << 0 << 1 << QStringList{"0", "2", "1", "4", "3"}
            << QList<int>{2, 4} << 0;
        QTest::newRow("up with the first selected")
            << true << 5 << QList<int>{0, 2} << 2 << 1 << QStringList{"0", "1", "2", "3", "4"}
            << QList<int>{0, 2} << 2;
        QTest::newRow("down with the last selected")
            << false << 5 << QList<int>{2, 4} << 2 << 1 << QStringList{"0", "1", "2", "3", "4"}
            << QList<int>{2, 4} << 2;
        QTest::newRow("up, nothing selected")
            << true << 3 << QList<int>{} << 1 << 1 << QStringList{"0", "1", "2"} << QList<int>{} << 1;
        QTest::newRow("single entry up")
            << true << 1 << QList<int>{0} << 0 << 1 << QStringList{"0"} << QList<int>{0} << 0;
        QTest::newRow("single entry down")
            << false << 1 << QList<int>{0} << 0 << 1 << QStringList{"0"} << QList<int>{0} << 0;
    }

    void moves() {
        QFETCH(bool, up);
        QFETCH(int, entries);
        QFETCH(QList<int>, selected);
        QFETCH(int, focused);
        QFETCH(int, times);
        QFETCH(QStringList, order);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(int, focusedAfter);
        std::vector<std::string> paths;
        for (int i = 0; i < entries; ++i)
            paths.push_back(std::to_string(i));
        form->LListBox1->SetListState(
            List(paths, std::vector<int>(selected.begin(), selected.end()), focused));
        // Through the menu's commands, as the user gives them.
        for (int i = 0; i < times; ++i)
            (up ? form->Przesudogry1 : form->Przesuwd1)->trigger();
        const zorvanta::PhotoListModel after = form->LListBox1->ListState();
        QCOMPARE(Paths(after), order);
        QCOMPARE(Marked(after), selectedAfter);
        QCOMPARE(form->LListBox1->currentRow(), focusedAfter);
        QCOMPARE(form->LListBox1->selectedItems().size(), selectedAfter.size());
    }

    void remove() {
        form->Edit5->setText(QStringLiteral("/out/"));
        form->BitBtn6->setEnabled(true);
        form->LListBox1->SetListState(List({"0", "1", "2", "3", "4"}, {}, 4));
        form->Usuzaznaczoneplikizlisty1->trigger();
        QCOMPARE(form->LListBox1->count(), 5);
        QVERIFY(form->BitBtn6->isEnabled());

        // The focus stays with its entry; nothing is selected afterwards.
        form->LListBox1->SetListState(List({"0", "1", "2", "3", "4"}, {1, 3}, 4));
        form->BitBtn2Click();
        zorvanta::PhotoListModel after = form->LListBox1->ListState();
        QCOMPARE(Paths(after), (QStringList{"0", "2", "4"}));
        QVERIFY(Marked(after).isEmpty());
        QCOMPARE(form->LListBox1->currentRow(), 2);
        QVERIFY(form->BitBtn6->isEnabled());

        form->LListBox1->selectAll();
        form->BitBtn2Click();
        QCOMPARE(form->LListBox1->count(), 0);
        QCOMPARE(form->LListBox1->ItemIndex(), -1);
        QVERIFY(!form->BitBtn6->isEnabled());
        QCOMPARE(form->Edit5->text(), QStringLiteral("/out/"));
    }

    void clickPreviewsTheFocusedEntry() {
        form->LListBox1->SetListState(List({"/a/0.jpg", "/a/1.jpg", "/a/2.jpg"}, {}, 0));
        QCOMPARE(form->LListBox1->ItemIndex(), 0);
        form->LListBox1->setFocus();
        HandlerLog log;
        QWidget* rows = form->LListBox1->viewport();
        QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(20, 18 + 9));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 2 * 18 + 9));
        QCOMPARE(log.calls.count("LListBox1Click"), 2);
        // The focused entry is the one clicked last, not the first selected one.
        QCOMPARE(form->LListBox1->ItemIndex(), 2);
        QCOMPARE(Marked(form->LListBox1->ListState()), (QList<int>{1, 2}));
        // Around the render: the window enabled again, the cursor back, the list keeps the keyboard.
        QVERIFY(form->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(QApplication::focusWidget(), form->LListBox1);

        // A selection set by the program raises no click.
        log.calls.clear();
        form->LListBox1->SetListState(List({"/a/0.jpg", "/a/1.jpg"}, {0}, 1));
        form->BitBtn3Click();
        QVERIFY(!log.calls.contains("LListBox1Click"));
    }
};

int main(int argc, char** argv) {
    // The program's own fonts, in which the header's designed section widths fit their captions.
    ZorvantaApplication application(argc, argv);
    PhotoListViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "PhotoListViewTest.moc"
