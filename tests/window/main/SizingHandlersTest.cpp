/*
 * Drives the main window's sizing and folder handlers the way a user would, with real key presses
 * and mouse clicks, and checks the sizes written back into the photo list's entries. Before each
 * test, init opens a fresh window and hooks the list model's dataChanged signal to count
 * recalculations and to check that each one reports the whole list at once. AddEntry writes
 * records, and SizeOf parses them back into EntrySize values. FolderChooserDriver answers the
 * modal folder dialog from inside its own event loop. The decimal separator override is cleared in
 * init and in cleanup, so a separator set by one data row never carries over to the next.
 */
#include "photolist/PhotoRecord.h"
#include "tests/window/main/MainWindowAtFirstStart.h"
#include "window/main/TForm1.h"
#include "window/main/TForm1Sizing.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/ListBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// The new size parsed from an entry's record. The defaulted == lets QCOMPARE compare whole sizes,
// and {-1, -1} marks a record that failed to parse.
struct EntrySize {
    int width = 0;
    int height = 0;
    bool operator==(const EntrySize&) const = default;
};

// Drives the next folder chooser the window opens: notes what it shows, then lets `act` answer it.
struct FolderChooserDriver {
    // Stays false when no file dialog became the active modal widget within the allowed tries, so
    // tests must check it after the click.
    bool seen = false;
    QString caption;
    QString openedOn;
    bool foldersOnly = false;
    bool newFolderAllowed = false;
    std::function<void(QFileDialog&)> act;
    // Polls every 10 ms with single-shot timers, because the chooser blocks the test's click
    // inside its modal loop; the timers fire in that nested loop. 500 tries give at least about
    // five seconds before it quietly gives up.
    void Arm(int triesLeft = 500) {
        QTimer::singleShot(10, [this, triesLeft] {
            // Anything other than a QFileDialog as the active modal widget, or none at all, counts
            // as not open yet.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (triesLeft > 0)
                    Arm(triesLeft - 1);
                return;
            }
            // Everything is recorded before act runs, because act ends the dialog.
            seen = true;
            caption = dialog->windowTitle();
            openedOn = dialog->directory().absolutePath();
            // Counts as folders only when the Directory file mode and the ShowDirsOnly option are
            // both set.
            foldersOnly =
                dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
            newFolderAllowed = !dialog->testOption(QFileDialog::ReadOnly);
            // act must accept or reject the dialog; otherwise the modal loop, and so the test's
            // click, never returns.
            act(*dialog);
        });
    }
};

} // namespace

// Every test slot gets a window freshly opened by init and destroyed by cleanup, so no state is
// shared between slots.
class SizingHandlersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    int recalculations = 0; // one notice of changed texts per recalculation of a non-empty list

    // The new size is written equal to the original, so an entry reports its own size until a
    // recalculation changes it.
    void AddEntry(const char* path, int w, int h) {
        form->LListBox1->addItem(QString::fromStdString(zorvanta::ComposePhotoRecord(path, w, h, w, h)));
    }
    // Reads the size back from the entry's text, the same text the window rewrites, rather than
    // from any separate field.
    EntrySize SizeOf(int row) {
        zorvanta::PhotoRecordFields fields;
        if (!zorvanta::ParsePhotoRecord(form->LListBox1->item(row)->text().toStdString(), fields))
            return {-1, -1};
        return {fields.newWidth, fields.newHeight};
    }
    QStringList Texts() {
        QStringList texts;
        for (int row = 0; row < form->LListBox1->count(); ++row)
            texts << form->LListBox1->item(row)->text();
        return texts;
    }
    // Rows come back in ascending order, which the QList comparisons rely on.
    QList<int> SelectedRows() {
        QList<int> rows;
        for (int row = 0; row < form->LListBox1->count(); ++row) {
            if (form->LListBox1->item(row)->isSelected())
                rows << row;
        }
        return rows;
    }
    // Types text into a field that has the focus (replacing what it held), as the user would.
    void Type(QLineEdit* field, const QString& text) {
        // The focus is set first so the key events go through the field's own handlers. selectAll
        // makes the typed text replace the old value instead of being appended to it.
        field->setFocus(Qt::MouseFocusReason);
        QVERIFY(field->hasFocus());
        field->selectAll();
        // keyClicks with an empty string sends nothing, so Delete on the full selection is what
        // empties the field.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    // Enter is the key that confirms a field; typing alone does not.
    void Confirm(QLineEdit* field, const QString& text) {
        Type(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A real click, so the radio button's click handler runs just as it does for a user.
    void SetPercentMode() {
        QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
        QVERIFY(form->RadioButton2->isChecked());
    }

private Q_SLOTS:
    void init() {
        // Cleared before the window opens, so the window starts with the separator in force rather
        // than one left by an earlier row.
        zorvanta::DecimalSeparatorOverride.reset();
        form = OpenMainWindowAtFirstStart();
        QVERIFY(form->isActiveWindow());
        // Reset after opening, so notices raised while the window starts up are not counted.
        recalculations = 0;
        connect(form->LListBox1->model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& top, const QModelIndex& bottom) {
                    // A recalculation reported entry by entry would push this count past one and
                    // fail the range checks below.
                    ++recalculations;
                    // The whole list in one notice, never entry by entry.
                    QCOMPARE(top.row(), 0);
                    QCOMPARE(bottom.row(), form->LListBox1->count() - 1);
                });
    }
    void cleanup() {
        form.reset();
        zorvanta::DecimalSeparatorOverride.reset();
    }

    // Each size field case, under both decimal separators: the field holds 150 (confirmed) and then gets
    // the typed text, confirmed with Enter. The one entry is a 1000 x 500 photo. In the texts, {d} stands
    // for the separator in force and {o} for the other one.
    void sizeFields_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("otherShown"); // the other field of the pair
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("otherValue");
        QTest::addColumn<int>("newWidth");
        QTest::addColumn<int>("newHeight");
        // Mirrors the columns, so each case fits on one line and is added twice, once per
        // separator.
        struct Row {
            const char* name;
            const char* field;
            bool keep;
            const char* typed;
            const char* shown;
            const char* otherShown;
            double value, otherValue;
            int newWidth, newHeight;
        };
        // Worked cases on the 1000 x 500 photo: a box of 150 x 100 with proportions kept scales by
        // min(0.15, 0.2) and gives 150 x 75. A width of 120 gives 120 x 60. 12.5 percent gives 125
        // x 62.5, which ends as 62. A refused value restores the 150 confirmed before it.
        const Row rows[] = {
            // Pixel fields, given-dimensions mode (box-fit with keep-proportions, exact box without).
            {"width not a number", "Edit1", true, "abc", "150", "100", 150, 100, 150, 75},
            {"width 0", "Edit1", true, "0", "150", "100", 150, 100, 150, 75},
            {"width leading zero", "Edit1", true, "0120", "120", "100", 120, 100, 120, 60},
            {"width leading blank", "Edit1", true, " 120", "120", "100", 120, 100, 120, 60},
            {"width trailing blank", "Edit1", true, "120 ", "150", "100", 150, 100, 150, 75},
            {"width plus sign", "Edit1", true, "+120", "120", "100", 120, 100, 120, 60},
            {"width negative", "Edit1", true, "-50", "150", "100", 150, 100, 150, 75},
            {"width with separator", "Edit1", true, "1{d}5", "150", "100", 150, 100, 150, 75},
            {"width out of range", "Edit1", true, "99999999999", "150", "100", 150, 100, 150, 75},
            {"height exact box", "Edit2", false, "480", "480", "100", 480, 100, 100, 480},
            {"height not a number", "Edit2", false, "abc", "150", "100", 150, 100, 100, 150},
            // Percent fields, percent mode.
            {"percent coupled", "Edit3", true, "50", "50", "50", 50, 50, 500, 250},
            {"percent not coupled", "Edit3", false, "50", "50", "100", 50, 100, 500, 500},
            {"percent fraction", "Edit3", true, "12{d}50", "12{d}5", "12{d}5", 12.5, 12.5, 125, 62},
            {"percent other separator", "Edit3", true, "12{o}5", "150", "150", 150, 150, 1500, 750},
            {"percent 0", "Edit3", true, "0", "150", "150", 150, 150, 1500, 750},
            {"percent negative", "Edit3", true, "-5", "150", "150", 150, 150, 1500, 750},
            {"percent empty", "Edit3", true, "", "150", "150", 150, 150, 1500, 750},
            {"percent exponent", "Edit3", true, "1e2", "100", "100", 100, 100, 1000, 500},
            {"percent tiny", "Edit3", true, "0{d}00005", "5E-5", "5E-5", 5e-5, 5e-5, 0, 0},
            {"percent beyond double", "Edit3", true, "1e400", "150", "150", 150, 150, 1500, 750},
            {"percent refused not coupled", "Edit3", false, "abc", "150", "100", 150, 100, 1500, 500},
            {"height percent coupled", "Edit7", true, "25", "25", "25", 25, 25, 250, 125},
            {"height percent not coupled", "Edit7", false, "25", "25", "100", 25, 100, 1000, 125},
        };
        // Each row runs under both separators. {d} and {o} are substituted, so the same pattern
        // tests accepting one separator and refusing the other.
        for (char separator : {',', '.'}) {
            const QString own(QChar::fromLatin1(separator)), other(separator == ',' ? "." : ",");
            auto text = [&](const char* pattern) {
                return QString::fromUtf8(pattern).replace("{d}", own).replace("{o}", other);
            };
            for (const Row& row : rows) {
                // Tags read like "',' width 0", so a failure names both the separator and the
                // case.
                QTest::addRow("'%c' %s", separator, row.name)
                    << separator << QString::fromLatin1(row.field) << row.keep << text(row.typed)
                    << text(row.shown) << text(row.otherShown) << row.value << row.otherValue << row.newWidth
                    << row.newHeight;
            }
        }
    }

    void sizeFields() {
        QFETCH(char, separator);
        QFETCH(QString, field);
        QFETCH(bool, keep);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, otherShown);
        QFETCH(double, value);
        QFETCH(double, otherValue);
        QFETCH(int, newWidth);
        QFETCH(int, newHeight);
        // Set before any value is confirmed, so every parse and every displayed number in this row
        // uses it.
        zorvanta::DecimalSeparatorOverride = separator;
        AddEntry("/photos/wide.jpg", 1000, 500);
        // The percent fields are disabled in given-dimensions mode, so percent rows switch modes
        // first.
        const bool percent = field == "Edit3" || field == "Edit7";
        if (percent)
            SetPercentMode();
        // Keep proportions starts checked after a first start; the QCOMPARE below confirms that
        // before the case goes on.
        if (!keep)
            QTest::mouseClick(form->CheckBox3, Qt::LeftButton);
        QCOMPARE(form->CheckBox3->isChecked(), keep);

        // Pairs the field under test with its partner and the form members behind both. The
        // lambdas read those members when called, so they see the values after each confirm.
        struct Pair {
            QLineEdit* edit;
            QLineEdit* otherEdit;
            std::function<double()> value, otherValue;
        };
        TForm1& f = *form;
        const Pair pair =
            field == "Edit1"   ? Pair{f.Edit1, f.Edit2, [&] { return double(f.TargetWidth); },
                                    [&] { return double(f.TargetHeight); }}
            : field == "Edit2" ? Pair{f.Edit2, f.Edit1, [&] { return double(f.TargetHeight); },
                                      [&] { return double(f.TargetWidth); }}
            : field == "Edit3"
                ? Pair{f.Edit3, f.Edit7, [&] { return f.WidthPercent; }, [&] { return f.HeightPercent; }}
                : Pair{f.Edit7, f.Edit3, [&] { return f.HeightPercent; }, [&] { return f.WidthPercent; }};
        QVERIFY(pair.edit->isEnabled());
        // Confirming 150 first gives a known previous value, so a refused entry can be seen
        // restoring it.
        Confirm(pair.edit, "150");
        QCOMPARE(pair.value(), 150.0);

        // Counting starts again, so only the confirm of the typed text is measured.
        recalculations = 0;
        Confirm(pair.edit, typed);
        QCOMPARE(pair.edit->text(), shown);
        QCOMPARE(pair.otherEdit->text(), otherShown);
        QCOMPARE(pair.value(), value);
        QCOMPARE(pair.otherValue(), otherValue);
        QCOMPARE(recalculations, 1); // refused or not, every entry is recalculated
        QCOMPARE(SizeOf(0), (EntrySize{newWidth, newHeight}));
        // The field keeps the focus after confirming, so the user can keep typing.
        QVERIFY(pair.edit->hasFocus());
    }

    void enterThenLeavingRecalculatesTwiceAlike() {
        AddEntry("/photos/a.jpg", 1024, 768);
        AddEntry("/photos/b.jpg", 300, 900);
        Type(form->Edit1, "300");
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(recalculations, 1);
        QCOMPARE(form->TargetWidth, 300);
        QVERIFY(form->Edit1->hasFocus()); // the recalculation gives the focus back
        const QStringList afterEnter = Texts();
        // 1024 x 768 in a 300 x 100 box scales by min(300/1024, 100/768), about 0.130, which gives
        // 133 x 100.
        QCOMPARE(SizeOf(0), (EntrySize{133, 100}));

        // Tab leaves the field, and the leave handler recalculates a second time with the same
        // result.
        QTest::keyClick(form->Edit1, Qt::Key_Tab); // leaving the field
        QVERIFY(form->Edit2->hasFocus());
        QCOMPARE(recalculations, 2);
        QCOMPARE(Texts(), afterEnter);
        QCOMPARE(form->Edit1->text(), "300");

        // Typing alone confirms nothing; only other keys than Enter reach the field.
        Type(form->Edit2, "50");
        QCOMPARE(recalculations, 2);
        // Without Enter, the 50 typed into Edit2 is not taken and the height stays 100.
        QCOMPARE(form->TargetHeight, 100);
    }

    void typedValueIsConfirmedBeforeTheClickedControlActs() {
        AddEntry("/photos/wide.jpg", 1000, 500);
        Type(form->Edit1, "300");
        QTest::mouseClick(form->CheckBox3, Qt::LeftButton);
        QVERIFY(!form->CheckBox3->isChecked());
        QCOMPARE(form->TargetWidth, 300);
        QCOMPARE(recalculations, 2); // the field's leaving, then the check box
        // With proportions no longer kept, the photo is stretched to the exact 300 x 100 box.
        QCOMPARE(SizeOf(0), (EntrySize{300, 100}));

        Type(form->Edit2, "400");
        QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
        QVERIFY(form->RadioButton2->isChecked());
        QCOMPARE(form->TargetHeight, 400);
        // Leaving Edit2, then the mode switch. In percent mode the default 100 percent restores
        // 1000 x 500.
        QCOMPARE(recalculations, 4);
        QCOMPARE(SizeOf(0), (EntrySize{1000, 500}));
    }

    // A click held for no time at all (automation, a tap): the press moves the focus out of the field, whose
    // leave handler recalculates and previews with the window disabled, and the release comes meanwhile.
    // The typed value is confirmed first, and the clicked control still gets its click and is not left
    // pressed.
    void quickClickAfterTypingReachesTheClickedControl_data() {
        // The control to click, and the handler name the probe must record once the click gets
        // through.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("handler");
        QTest::newRow("Utwórz zdjęcia") << "BitBtn6"
                                        << "BitBtn6Click";
        QTest::newRow("Procent oryginału") << "RadioButton2"
                                           << "RadioButton1Click";
        QTest::newRow("Zachowanie proporcji") << "CheckBox3"
                                              << "CheckBox3Click";
    }
    void quickClickAfterTypingReachesTheClickedControl() {
        QFETCH(QString, control);
        QFETCH(QString, handler);
        AddEntry("/photos/wide.jpg", 1000, 500);
        form->BitBtn6->setEnabled(true);
        auto* clicked = form->findChild<QAbstractButton*>(control);
        QVERIFY(clicked);
        Type(form->Edit1, "300");

        QStringList calls;
        bool disabledAtRelease = false;
        // Clears the static probe when the test leaves, even on an early return after a failed
        // check, so later tests run without it.
        const struct ProbeOff {
            ~ProbeOff() { TForm1::HandlerProbe = nullptr; }
        } probeOff;
        TForm1::HandlerProbe = [&](const char* name) {
            calls << QString::fromLatin1(name);
            return QByteArray(name) == "BitBtn6Click"; // no batch: the click reaching it is the point
        };
        QWindow* window = form->windowHandle();
        // A point 8 pixels in from the control's left edge at half its height, in form
        // coordinates, because the events go to the window as a whole.
        const QPoint at = clicked->mapTo(form.get(), QPoint(8, clicked->height() / 2));
        // The release waits in the event loop, which the leave handler's preview lets run.
        QTimer::singleShot(0, [&] {
            disabledAtRelease = !form->isEnabled();
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        });
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        // Keeps spinning the event loop until the handler shows up or the timeout expires.
        QTRY_VERIFY(calls.contains(handler));
        QVERIFY(disabledAtRelease);
        // Edit1Exit recorded first shows that the typed value was taken before the clicked
        // control's handler ran.
        QCOMPARE(calls.first(), QStringLiteral("Edit1Exit"));
        QCOMPARE(form->TargetWidth, 300);
        QVERIFY(!clicked->isDown());
    }

    void sizeModeSwitchesFieldsAndRecalculates() {
        AddEntry("/photos/wide.jpg", 1000, 500);
        QCOMPARE(SizeOf(0), (EntrySize{1000, 500}));
        SetPercentMode();
        // The click on the radio button recalculates once.
        QCOMPARE(recalculations, 1);
        for (QWidget* w : {static_cast<QWidget*>(form->Label1), static_cast<QWidget*>(form->Label2),
                           static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->Edit2)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        for (QWidget* w : {static_cast<QWidget*>(form->Edit3), static_cast<QWidget*>(form->Edit7),
                           static_cast<QWidget*>(form->Label7), static_cast<QWidget*>(form->Label8)})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        Confirm(form->Edit3, "20");
        // 20 percent of 1000 x 500 gives 200 x 100.
        QCOMPARE(SizeOf(0), (EntrySize{200, 100}));

        QTest::mouseClick(form->RadioButton1, Qt::LeftButton);
        QVERIFY(form->RadioButton1->isChecked());
        // The mode switch, the confirm of Edit3, leaving Edit3 and the return to given dimensions
        // make four.
        QCOMPARE(recalculations, 4); // leaving Edit3, then the mode
        for (QWidget* w : {static_cast<QWidget*>(form->Label1), static_cast<QWidget*>(form->Label2),
                           static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->Edit2),
                           static_cast<QWidget*>(form->Label7), static_cast<QWidget*>(form->Label8)})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!form->Edit3->isEnabled());
        QVERIFY(!form->Edit7->isEnabled());
        // Back to the default 100 x 100 box with proportions kept, 1000 x 500 becomes 100 x 50.
        QCOMPARE(SizeOf(0), (EntrySize{100, 50}));
    }

    void keepProportionsCouplesThePercentages() {
        AddEntry("/photos/wide.jpg", 1000, 500);
        SetPercentMode();
        QTest::mouseClick(form->CheckBox3, Qt::LeftButton);
        QVERIFY(!form->CheckBox3->isChecked());
        Confirm(form->Edit3, "50");
        Confirm(form->Edit7, "70");
        // Uncoupled, 50 percent of 1000 and 70 percent of 500 give 500 x 350.
        QCOMPARE(SizeOf(0), (EntrySize{500, 350}));

        recalculations = 0;
        QTest::mouseClick(form->CheckBox3, Qt::LeftButton); // checking copies width into height
        QVERIFY(form->CheckBox3->isChecked());
        QCOMPARE(form->Edit3->text(), "50");
        QCOMPARE(form->Edit7->text(), "50");
        QCOMPARE(form->HeightPercent, 50.0);
        QCOMPARE(recalculations, 2); // leaving Edit7, then the check box
        QCOMPARE(SizeOf(0), (EntrySize{500, 250}));

        QTest::mouseClick(form->CheckBox3, Qt::LeftButton); // unchecking: same texts, only a recalculation
        QCOMPARE(form->Edit7->text(), "50");
        QCOMPARE(form->WidthPercent, 50.0);
        QCOMPARE(form->HeightPercent, 50.0);
        QCOMPARE(recalculations, 3);

        // The copy runs in given-dimensions mode too, with the percent fields disabled.
        Confirm(form->Edit7, "80");
        QTest::mouseClick(form->RadioButton1, Qt::LeftButton);
        QTest::mouseClick(form->CheckBox3, Qt::LeftButton);
        // The uncheck at 703 left the box unchecked, so this click checks it and copies Edit3's 50
        // over the 80, even though both percent fields are disabled.
        QCOMPARE(form->Edit7->text(), "50");
        QCOMPARE(form->HeightPercent, 50.0);
    }

    void formatSwitchesTheQualityControls() {
        AddEntry("/photos/wide.jpg", 1000, 500);
        form->UpDown4->setValue(75);
        form->ComboBox1->setFocus();
        // The three formats that follow index 0 in the combo box, reached one Down press at a
        // time; none of them leaves the quality controls enabled.
        const char* expected[] = {"BMP", "PNG", "GIF"};
        for (const char* format : expected) {
            QTest::keyClick(form->ComboBox1, Qt::Key_Down);
            QCOMPARE(form->ComboBox1->currentText(), QString::fromLatin1(format));
            QVERIFY(!form->UpDown4->isEnabled());
            QVERIFY(!form->Label9->isEnabled());
        }
        QTest::keyClick(form->ComboBox1, Qt::Key_Home);
        QCOMPARE(form->ComboBox1->currentIndex(), 0);
        QVERIFY(form->UpDown4->isEnabled());
        QVERIFY(form->Edit4->isEnabled());
        QVERIFY(form->Label9->isEnabled());
        // Disabling the spin box did not reset it, so the 75 set earlier comes back.
        QCOMPARE(form->UpDown4->value(), 75);
        // Changing the format recalculates nothing.
        QCOMPARE(recalculations, 0);
    }

    void recalculationKeepsOnlyTheCurrentEntrySelected() {
        AddEntry("/photos/a.jpg", 1000, 500);
        AddEntry("/photos/b.jpg", 300, 600);
        AddEntry("/photos/c.jpg", 640, 480);
        ListBox* list = form->LListBox1;
        // Row 2 becomes current and selected, then row 0 joins the selection, so there is a
        // selection for the recalculation to reduce.
        list->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        list->item(0)->setSelected(true);
        QCOMPARE(SelectedRows(), (QList<int>{0, 2}));

        form->RecalculateSizes();
        QCOMPARE(recalculations, 1);
        QCOMPARE(SelectedRows(), QList<int>{2});
        QCOMPARE(list->currentRow(), 2);
        // Into the 100 x 100 box: 1000 x 500 gives 100 x 50, 300 x 600 gives 50 x 100, and 640 x
        // 480 gives 100 x 75.
        QCOMPARE(SizeOf(0), (EntrySize{100, 50}));
        QCOMPARE(SizeOf(1), (EntrySize{50, 100}));
        QCOMPARE(SizeOf(2), (EntrySize{100, 75}));
        // Only the new size changes; the path and the original size in the record stay as they
        // were.
        QCOMPARE(list->item(1)->text().toStdString(),
                 zorvanta::ComposePhotoRecord("/photos/b.jpg", 300, 600, 50, 100));
        // The window is disabled and the cursor overridden during the work, and both are restored
        // once it is done.
        QVERIFY(form->isEnabled());
        QVERIFY(!QApplication::overrideCursor());

        // An empty list: nothing selected, the window enabled again and the cursor back.
        list->clear();
        // An empty list is still handled. The counter is not checked here, because notices come
        // only for a non-empty list.
        form->RecalculateSizes();
        QCOMPARE(list->currentRow(), -1);
        QVERIFY(form->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void folderChooserConfirmed() {
        QTemporaryDir start, chosen;
        QVERIFY(start.isValid() && chosen.isValid());
        // The field holds folders with a trailing slash, the form the chooser must accept when it
        // preselects a folder.
        form->Edit5->setText(start.path() + "/");
        FolderChooserDriver driver;
        driver.act = [&](QFileDialog& dialog) {
            dialog.setDirectory(chosen.path());
            static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept, with its checks
        };
        driver.Arm();
        QTest::mouseClick(form->BitBtn5, Qt::LeftButton);
        QVERIFY(driver.seen);
        QCOMPARE(driver.caption, "Wybierz katalog");
        QVERIFY(driver.foldersOnly);
        QVERIFY(driver.newFolderAllowed); // an output folder may be a new one
        QCOMPARE(driver.openedOn, QDir(start.path()).absolutePath());
        // The chosen folder comes back with a trailing slash and also becomes LastFolder.
        QCOMPARE(form->Edit5->text(), chosen.path() + "/");
        QCOMPARE(form->LastFolder, chosen.path() + "/");
    }

    void folderChooserOnTheRoot() {
        FolderChooserDriver driver;
        driver.act = [](QFileDialog& dialog) {
            dialog.setDirectory("/");
            static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept, with its checks
        };
        driver.Arm();
        // The slot is called directly, with no click, to check the root case: it keeps a single
        // slash rather than doubling it.
        form->BitBtn5Click();
        QVERIFY(driver.seen);
        QCOMPARE(form->Edit5->text(), "/");
        QCOMPARE(form->LastFolder, "/");
    }

    void folderChooserCancelled() {
        QTemporaryDir gone;
        const QString missing = gone.path() + "/";
        // Removing the folder leaves the field naming a folder that no longer exists.
        gone.remove();
        form->Edit5->setText(missing);
        // A known value, so the test can show that cancelling leaves it untouched.
        form->LastFolder = "/somewhere/";
        FolderChooserDriver driver;
        driver.act = [](QFileDialog& dialog) {
            dialog.setDirectory("/");
            dialog.reject();
        };
        driver.Arm();
        // A double click in the output folder field opens the chooser as well.
        QTest::mouseDClick(form->Edit5, Qt::LeftButton);
        QVERIFY(driver.seen);
        QVERIFY(driver.openedOn != QDir(missing).absolutePath()); // a folder gone is not preselected
        // Cancelling changes neither the field nor LastFolder.
        QCOMPARE(form->Edit5->text(), missing);
        QCOMPARE(form->LastFolder, "/somewhere/");
    }
};

int main(int argc, char** argv) {
    // The application object has to exist before the test object and before qExec runs each
    // private slot, with init and cleanup around each one.
    ZorvantaApplication application(argc, argv);
    SizingHandlersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SizingHandlersTest.moc"
