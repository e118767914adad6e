/*
 * Qt Test suite for the main window class TForm1, run against a window opened as at the very first
 * start. Before each test, init opens a fresh window, and cleanup destroys it afterwards. The
 * tests check its designed layout, texts, colours and translations, the context menu and its
 * shortcuts, and how dropped files are handled. They also cover the file dialogs, the order of
 * startup and shutdown, refusing a close while work runs, writing the settings file, and error
 * boxes. Routing to handlers is observed through the static TForm1::HandlerProbe hook. ProbeLog
 * installs that hook and records each handler name it receives. main builds the application object
 * before running the suite.
 */
#include "window/main/TForm1.h"
#include "imaging/ImagingStartup.h"
#include "tests/window/main/ClippedCaptions.h"
#include "tests/window/main/MainWindowAtFirstStart.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/DesignLook.h"
#include "window/widgets/FolderChooser.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/PreviewImage.h"
#include "window/widgets/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// Records the handlers the window runs while it lives.
struct ProbeLog {
    // Handler names in the order the hook reported them; tests drain it with Take.
    QStringList calls;
    // Installs the hook on the static member, so only one recorder is active at a time; a later
    // assignment to HandlerProbe replaces this one.
    ProbeLog() {
        TForm1::HandlerProbe = [this](const char* name) {
            calls << QString::fromLatin1(name);
            return true;
        };
    }
    // Clears the hook so it never outlives the captured this pointer of a log that lives on a
    // test's stack.
    ~ProbeLog() { TForm1::HandlerProbe = nullptr; }
    // Returns the names gathered so far and leaves the list empty, so each check sees only the
    // calls made since the previous Take.
    QStringList Take() { return std::exchange(calls, {}); }
};

// Source literals carry Polish letters as UTF-8 bytes; reading them as UTF-8 keeps "ą" or "ó"
// whole, where fromLatin1 would split them into two characters each.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// What a control shows as its caption or text.
QString ShownText(QWidget* widget) {
    // QAbstractButton covers push buttons, radio buttons and check boxes alike, so one cast serves
    // all three kinds in the table.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    // A spin box is compared through its value as text, so the table's "90" matches a value of 90.
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return QString::number(spin->value());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    // Plain QWidget panels fall through to an empty string, which matches the empty text column of
    // the panel rows.
    return {};
}

// Accepts the next modal box once it is shown, keeping its title, text and icon.
struct BoxCatcher {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
    // A zero-delay single shot runs on the next turn of whatever event loop is active, including
    // the modal box's own loop. If no modal message box is up yet, it re-arms and looks again on
    // the following turn.
    void Arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return Arm();
            seen = true;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Clicking Ok ends the box's modal loop, so the code that showed it returns and the
            // test can go on.
            box->button(QMessageBox::Ok)->click();
        });
    }
};

// Throws on a QEvent::User event, so the test can see what happens to an exception leaving an
// event handler. By default it throws a std::runtime_error; with plain set, it throws an int
// instead.
class Thrower : public QObject {
public:
    bool plain = false;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            if (plain)
                throw 42;
            throw std::runtime_error("Nie można otworzyć pliku");
        }
        // Every other event gets the base class behaviour, so the object still takes part in
        // normal event handling.
        return QObject::event(e);
    }
};

} // namespace

// Each private slot is one test; form holds the window under test and is replaced around every
// test function and data row.
class TForm1Test : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Looks a control up by its object name anywhere under the window; it gives nullptr when no
    // child has that name.
    QWidget* Control(const QString& name) { return form->findChild<QWidget*>(name); }

private Q_SLOTS:
    // Runs before every test function and every data row, so no test sees state left by another.
    // The active-window check makes the focus and keyboard tests meaningful.
    void init() {
        form = OpenMainWindowAtFirstStart();
        QVERIFY(form->isActiveWindow());
    }
    // Destroys the window after each test; tests that already reset form leave nothing to do here.
    void cleanup() { form.reset(); }

    // One row per control, named by the control's object name; controls() uses the row's data tag
    // to find the widget.
    void controls_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry"); // an empty size checks the position only
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked");    // -1: not a check control
        QTest::addColumn<quint32>("colour"); // $00BBGGRR; 0xFFFFFFFF: not checked
        QTest::addColumn<QString>("hint");
        // none is the sentinel that controls() tests against to skip the colour check.
        const quint32 none = 0xFFFFFFFF, cyan = 0x00FFFFF4, pink = 0x00F2F2FF;
        const QString sizeHint = Utf8("Wprowadź nową wartość i potwierdź naciskając Enter");
        // The values are streamed in the same order as the addColumn calls above; QFETCH reads
        // them back by column name.
        auto row = [](const char* name, const char* kind, QRect geometry, const QString& text, bool enabled,
                      int checked, quint32 colour, const QString& hint) {
            QTest::newRow(name) << QString::fromLatin1(kind) << geometry << text << enabled << checked
                                << colour << hint;
        };
        row("Panel2", "QWidget", {0, 0, 808, 368}, {}, true, -1, none, {});
        row("Panel1", "QWidget", {0, 0, 426, 368}, {}, true, -1, none, {});
        row("HeaderControl1", "QHeaderView", {0, 0, 426, 17}, {}, true, -1, none, {});
        row("LListBox1", "QListWidget", {0, 17, 426, 351}, {}, true, -1, 0x00FDFFFD, {});
        row("Panel3", "QWidget", {429, 0, 379, 368}, {}, true, -1, 0x00FFFFFF, {});
        row("Panel4", "QWidget", {6, 6, 367, 345}, {}, true, -1, 0x00000000, {});
        row("Image1", "PreviewImage", {0, 0, 367, 345}, {}, true, -1, none, {});
        row("ProgressBar1", "QProgressBar", {0, 354, 379, 14}, {}, true, -1, none, {});
        row("Panel5", "QWidget", {0, 368, 808, 181}, {}, true, -1, none, {});
        row("PageControl1", "QTabWidget", {0, 0, 808, 155}, {}, true, -1, none, {});
        row("BitBtn6", "QPushButton", {0, 155, 808, 26}, Utf8("Utwórz zdjęcia"), false, -1, none, {});
        row("RadioButton1", "QRadioButton", {88, 16, 129, 17}, Utf8("Podane wymiary"), true, 1, none, {});
        row("Edit1", "QLineEdit", {88, 56, 57, 21}, "100", true, -1, cyan, sizeHint);
        row("Edit2", "QLineEdit", {160, 56, 57, 21}, "100", true, -1, cyan, sizeHint);
        row("RadioButton2", "QRadioButton", {240, 16, 129, 17}, Utf8("Procent oryginału"), true, 0, none, {});
        row("Edit3", "QLineEdit", {240, 56, 57, 21}, "100", false, -1, pink, sizeHint);
        row("Edit7", "QLineEdit", {312, 56, 57, 21}, "100", false, -1, pink, sizeHint);
        row("CheckBox3", "QCheckBox", {87, 96, 130, 17}, Utf8("Zachowanie proporcji"), true, 1, none, {});
        row("CheckBox1", "QCheckBox", {240, 96, 130, 17}, Utf8("Skala szarości"), true, 0, none, {});
        row("RadioGroup1", "RadioGroup", {400, 16, 238, 74}, Utf8("Metoda skalowania zdjęć :"), true, -1,
            none, {});
        // Label rows give an empty size, so only their position is checked; a label's size follows
        // its text and font.
        row("Label1", "QLabel", {88, 40, 0, 0}, Utf8("Szer :"), true, -1, none, {});
        row("Label2", "QLabel", {160, 40, 0, 0}, Utf8("Wys :"), true, -1, none, {});
        row("Label7", "QLabel", {240, 40, 0, 0}, Utf8("Szer :"), true, -1, none, {});
        row("Label8", "QLabel", {312, 40, 0, 0}, Utf8("Wys :"), true, -1, none, {});
        row("ComboBox1", "QComboBox", {32, 40, 97, 21}, "JPG", true, -1, cyan, {});
        row("UpDown4", "QSpinBox", {144, 40, 63, 21}, "90", true, -1, pink, Utf8("Jakość pliku JPG"));
        row("Edit6", "QLineEdit", {240, 32, 175, 21}, "_n", true, -1, cyan, {});
        row("RadioGroup2", "RadioGroup", {240, 59, 175, 47}, Utf8("Pozycja dopisu :"), true, -1, none, {});
        row("Edit5", "QLineEdit", {440, 32, 193, 21}, {}, true, -1, cyan, {});
        row("BitBtn5", "QPushButton", {639, 30, 26, 26}, {}, true, -1, none, Utf8("Wybierz katalog"));
        row("CheckBox2", "QCheckBox", {440, 80, 268, 17}, Utf8("Sprawdzaj nową wersję programu przy starcie"),
            true, 0, none, {});
        row("Label3", "QLabel", {32, 24, 0, 0}, Utf8("Format :"), true, -1, none, {});
        row("Label9", "QLabel", {144, 24, 0, 0}, Utf8("Jakość :"), true, -1, none, {});
        row("Label5", "QLabel", {240, 16, 0, 0}, Utf8("Dopis do nowych naz plików :"), true, -1, none, {});
        row("Label4", "QLabel", {440, 16, 0, 0}, Utf8("Katalog zapisu : "), true, -1, none, {});
    }

    void controls() {
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(int, checked);
        QFETCH(quint32, colour);
        QFETCH(QString, hint);
        // Uses the data tag, for example "Edit1", as the object name to look up.
        QWidget* widget = Control(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(widget);
        // inherits() walks the meta-object class chain, so a subclass of the expected kind also
        // passes; on failure the message prints the actual class name.
        QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
        // Example: Label1's {88, 40, 0, 0} has an empty size, so only pos() is compared with (88,
        // 40). Edit1's {88, 56, 57, 21} compares the full geometry relative to its parent.
        if (geometry.size().isEmpty())
            QCOMPARE(widget->pos(), geometry.topLeft());
        else
            QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(ShownText(widget), text);
        QCOMPARE(widget->isEnabled(), enabled);
        // -1 skips the check; 0 and 1 stand for unchecked and checked. Rows with 0 or 1 are all
        // button kinds, so the cast succeeds.
        if (checked >= 0)
            QCOMPARE(qobject_cast<QAbstractButton*>(widget)->isChecked(), checked == 1);
        if (colour != 0xFFFFFFFF) {
            // Widgets that fill their own background, like the panels, show the Window role; edit
            // fields, spin boxes and lists paint Base. For example, Panel4's 0x00000000 is
            // compared with its Window colour, and Edit1's cyan with its Base colour, both through
            // ColorFromBgr.
            const auto role = widget->autoFillBackground() ? QPalette::Window : QPalette::Base;
            QCOMPARE(widget->palette().color(role), ColorFromBgr(colour));
        }
        // Every row is compared, and an empty hint means the control must have no tooltip at all.
        QCOMPARE(widget->toolTip(), hint);
    }

    void windowAndPanes() {
        QCOMPARE(form->windowTitle(), Utf8("Zorvanta v1.0.9"));
        QCOMPARE(form->size(), QSize(808, 549));
        QVERIFY(!form->windowIcon().isNull());
        // Panel1 is 426 wide and Panel3 starts at 429, so the 3-pixel handle is what sits between
        // them.
        QCOMPARE(form->Splitter2->handleWidth(), 3); // the gap between Panel1 and Panel3 (table above)
        QVERIFY(!form->Splitter2->opaqueResize());   // a line while dragging, the width on release
        QVERIFY(form->ProgressBar1->isHidden());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
        QCOMPARE(form->PageControl1->tabText(0), Utf8("Zmiana rozmiaru"));
        QCOMPARE(form->PageControl1->tabText(1), Utf8("Zapis nowych zdjęć"));
        // At first start the keyboard focus is in the file list.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->LListBox1));
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(form->LListBox1->font().pixelSize(), 13);
        QCOMPARE(form->CheckBox2->font().pixelSize(), 11);
        // The designed faces resolve to installed ones a user would take for them.
        QVERIFY(QFontInfo(form->font()).family() == "Tahoma" ||
                QFontInfo(form->font()).family().contains("DejaVu"));
        QVERIFY(QFontInfo(form->LListBox1->font()).family().contains("DejaVu") ||
                QFontInfo(form->LListBox1->font()).family() == "Verdana");
        QVERIFY(QFontInfo(form->CheckBox2->font()).family().contains("Liberation Sans") ||
                QFontInfo(form->CheckBox2->font()).family() == "Arial");
        // In the designed faces every caption fits at its designed size (the table above).
        for (int tab = 0; tab < form->PageControl1->count(); ++tab) {
            form->PageControl1->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            const QStringList clipped = ClippedCaptions(form.get());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        }
    }

    void qtsOwnTextsArePolish() {
        // Strips the '&' mnemonic markers, so "&Otwórz" compares as "Otwórz"; the argument is a
        // copy, so the original text is left alone.
        auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
        const auto dialog = form->MakeOpenDialog1();
        // findChild only finds a QDialogButtonBox in a widget-based dialog, so this check also
        // requires that the dialog is not a native one.
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(plain(buttons->button(QDialogButtonBox::Open)->text()), Utf8("Otwórz"));
        QCOMPARE(plain(buttons->button(QDialogButtonBox::Cancel)->text()), Utf8("Anuluj"));
        const auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QCOMPARE(lookIn->text(), Utf8("Szukaj w:"));
        // The edit fields' context menu.
        const std::unique_ptr<QMenu> menu(form->Edit1->createStandardContextMenu());
        QStringList captions;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                captions << plain(action->text()).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(captions.contains(Utf8("Cofnij")) && captions.contains(Utf8("Wklej")),
                 qPrintable(captions.join(',')));
    }

    void radioGroupsAndQuality() {
        // At first start the third scaling method is selected.
        QCOMPARE(form->RadioGroup1->ItemIndex(), 2);
        QCOMPARE(form->RadioGroup1->ItemCount(), 3);
        QCOMPARE(form->RadioGroup1->Item(0)->text(), Utf8("Zwykła"));
        QCOMPARE(form->RadioGroup1->Item(1)->text(), Utf8("Bilinear"));
        QCOMPARE(form->RadioGroup1->Item(2)->text(), Utf8("Bicubic"));
        QCOMPARE(form->RadioGroup2->ItemIndex(), 0);
        QCOMPARE(form->RadioGroup2->Item(0)->text(), Utf8("Na końcu"));
        QCOMPARE(form->RadioGroup2->Item(1)->text(), Utf8("Na początku"));
        // two columns: the second item stands right of the first
        form->PageControl1->setCurrentIndex(1);
        QVERIFY(form->RadioGroup2->Item(1)->x() > form->RadioGroup2->Item(0)->x());
        QCOMPARE(form->ComboBox1->count(), 4);
        QCOMPARE(form->ComboBox1->itemText(3), "GIF");
        QVERIFY(!form->ComboBox1->isEditable());
        QVERIFY(form->Edit5->isReadOnly());
        // Both members point to the same spin box, so either name reaches the one quality control.
        QCOMPARE(form->Edit4, form->UpDown4);
        QCOMPARE(form->UpDown4->minimum(), 1);
        QCOMPARE(form->UpDown4->maximum(), 100);
        QVERIFY(!form->UpDown4->wrapping());
        form->UpDown4->setFocus();
        // One step up from the first-start value of 90 gives 91. At the maximum of 100, with
        // wrapping off, a further step stays at 100 instead of going round to 1.
        QTest::keyClick(form->UpDown4, Qt::Key_Up);
        QCOMPARE(form->UpDown4->value(), 91);
        form->UpDown4->setValue(100);
        QTest::keyClick(form->UpDown4, Qt::Key_Up);
        QCOMPARE(form->UpDown4->value(), 100);
        // exactly one of the two size modes
        QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
        QVERIFY(form->RadioButton2->isChecked());
        QVERIFY(!form->RadioButton1->isChecked());
    }

    void headerAndDivider() {
        QHeaderView* header = form->HeaderControl1;
        QCOMPARE(form->HeaderControl1Sections->headerData(0, Qt::Horizontal).toString(), Utf8("Nazwa pliku"));
        QCOMPARE(form->HeaderControl1Sections->headerData(1, Qt::Horizontal).toString(), Utf8("Rozmiar"));
        QCOMPARE(form->HeaderControl1Sections->headerData(2, Qt::Horizontal).toString(),
                 Utf8("Rozm. po zmianie"));
        // 246 + 80 + 100 = 426, which is Panel1's designed width, so the three sections fill the
        // list pane exactly.
        QCOMPARE(header->sectionSize(0), 246);
        QCOMPARE(header->sectionSize(1), 80);
        QCOMPARE(header->sectionSize(2), 100);

        // Widening the list pane widens "Nazwa pliku" only.
        form->Splitter2->setSizes({526, 279});
        // QTRY_COMPARE polls while processing events, because the header's resize follows the
        // splitter's layout through events.
        QTRY_COMPARE(header->sectionSize(0), 346);
        QCOMPARE(header->sectionSize(1), 80);
        QCOMPARE(header->sectionSize(2), 100);
        // Asking for 1500 pixels gives 1000, so the header keeps sections at or below a maximum of
        // 1000.
        header->resizeSection(2, 1500);
        QCOMPARE(header->sectionSize(2), 1000);

        // Dragging the divider to 30 pixels or less collapses the list pane; 31 does not.
        auto drag = [&](int to) {
            QWidget* handle = form->Splitter2->handle(1);
            const QPoint grip(1, handle->height() / 2);
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
            QTest::mouseMove(handle,
                             handle->mapFromGlobal(form->Splitter2->mapToGlobal(QPoint(to + 1, grip.y()))));
            QTest::mouseRelease(
                handle, Qt::LeftButton, {},
                handle->mapFromGlobal(form->Splitter2->mapToGlobal(QPoint(to + 1, grip.y()))));
            return form->Splitter2->sizes().at(0);
        };
        // With opaque resize off, the size is applied only on release. A drag to 31 leaves the
        // pane at 31, while a drag to 30 collapses it to 0.
        QCOMPARE(drag(31), 31);
        QCOMPARE(drag(30), 0);
        // Collapsed, the pane reports width 0, and Panel3 starts right after the 3-pixel handle.
        QCOMPARE(form->Panel1Width(), 0);
        QCOMPARE(form->Panel3->x(), 3);
        form->SetPanel1Width(200);
        QCOMPARE(form->Panel1->width(), 200);
        QCOMPARE(form->Panel1Width(), 200);
        // 200 + 3 = 203 for the left edge and 808 − 203 = 605 for the width: the rest of the
        // window.
        QCOMPARE(form->Panel3->geometry(), QRect(203, 0, 605, 368));
    }

    void popupMenu() {
        struct Item {
            const char* name;
            const char* caption;
            QKeySequence key;
            bool picture;
        };
        // The expected actions in menu order; a null caption marks an entry expected to be a
        // separator, and picture says whether an icon is set.
        const Item items[] = {
            {"Dodajplikidolisty1", "Dodaj zdjęcia do listy", QKeySequence(Qt::Key_Insert), true},
            {"Dodajzdjciazkatalogu1", "Dodaj zdjęcia z katalogu", QKeySequence(Qt::CTRL | Qt::Key_D), true},
            {"Usuzaznaczoneplikizlisty1", "Usuń zaznaczone pliki z listy", QKeySequence(Qt::Key_Delete),
             true},
            {"N1", nullptr, {}, false},
            {"Przesudogry1", "Przesuń do góry", QKeySequence(Qt::CTRL | Qt::Key_Q), true},
            {"Przesuwd1", "Przesuń w dół", QKeySequence(Qt::CTRL | Qt::Key_W), true},
            {"N3", nullptr, {}, false},
            {"Pokazujpodgld1", "Podgląd", {}, false},
            {"N2", nullptr, {}, false},
            {"Oprogramie1", "O programie", {}, true},
        };
        const QList<QAction*> actions = form->PopupMenu1->actions();
        QCOMPARE(actions.size(), 10);
        for (int i = 0; i < 10; ++i) {
            QAction* action = actions[i];
            QCOMPARE(action->objectName(), QString::fromLatin1(items[i].name));
            QCOMPARE(action->isSeparator(), items[i].caption == nullptr);
            if (!items[i].caption)
                continue;
            QCOMPARE(action->text(), Utf8(items[i].caption));
            QCOMPARE(action->shortcut(), items[i].key);
            // With a widget context, the menu's shortcuts act only while the widget holding the
            // action has focus, which shortcutsActOnlyInTheList relies on.
            QCOMPARE(action->shortcutContext(), Qt::WidgetShortcut);
            QCOMPARE(action->icon().isNull(), !items[i].picture);
            // Only the preview entry is checkable; every other non-separator entry must not be.
            QCOMPARE(action->isCheckable(), action == form->Pokazujpodgld1);
        }
        QVERIFY(form->Pokazujpodgld1->isChecked());

        // "Podgląd" turns its check over before its handler runs.
        ProbeLog probe;
        bool checkedInHandler = true;
        // Replaces the log's hook with one that also reads the check state during the handler. It
        // still appends to probe.calls so Take works, and probe's destructor clears it at the end.
        TForm1::HandlerProbe = [&](const char* name) {
            probe.calls << name;
            checkedInHandler = form->Pokazujpodgld1->isChecked();
            return true;
        };
        // QAction flips a checkable action's state before emitting triggered, so the handler sees
        // it already unchecked. The preview entry is routed to CheckBox1Click.
        form->Pokazujpodgld1->trigger();
        QCOMPARE(probe.Take(), QStringList{"CheckBox1Click"});
        QVERIFY(!checkedInHandler);
        // A second trigger flips the entry back, so it ends checked as at first start.
        form->Pokazujpodgld1->trigger();
        QVERIFY(form->Pokazujpodgld1->isChecked());
    }

    void popupMenuFromTheKeyboard() {
        form->LListBox1->addItems({"a", "b", "c"});
        form->LListBox1->setCurrentRow(1);
        form->LListBox1->setFocus();
        // Centre of the current row (index 1), mapped from viewport coordinates to global screen
        // coordinates, because QMenu::pos() is global for a top-level popup.
        const QPoint focusedRow = form->LListBox1->viewport()->mapToGlobal(
            form->LListBox1->visualItemRect(form->LListBox1->item(1)).center());
        QTest::keyClick(form->LListBox1, Qt::Key_F10, Qt::ShiftModifier);
        // Polls until the popup shows.
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        // It opens at the focused entry, not wherever the mouse is.
        QCOMPARE(form->PopupMenu1->pos(), focusedRow);
        form->PopupMenu1->hide();
        // F10 alone and Shift+F10 outside the list open nothing.
        QTest::keyClick(form->LListBox1, Qt::Key_F10);
        form->Edit1->setFocus();
        QTest::keyClick(form->Edit1, Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(!form->PopupMenu1->isVisible());
    }

    void shortcutsActOnlyInTheList() {
        ProbeLog probe;
        const std::pair<QKeyCombination, const char*> keys[] = {
            {Qt::Key_Insert, "BitBtn1Click"},       {Qt::CTRL | Qt::Key_D, "BitBtn8Click"},
            {Qt::Key_Delete, "BitBtn2Click"},       {Qt::CTRL | Qt::Key_Q, "BitBtn3Click"},
            {Qt::CTRL | Qt::Key_W, "BitBtn4Click"},
        };
        // Each key pressed while the list has focus reaches exactly one handler, as the equality
        // with a one-element list shows.
        for (const auto& [key, handler] : keys) {
            form->LListBox1->setFocus();
            QTest::keyClick(form->LListBox1, key.key(), key.keyboardModifiers());
            QCOMPARE(probe.Take(), QStringList{QString::fromLatin1(handler)});
        }
        // The same keys in a field edit the field and leave the list alone.
        form->Edit1->setFocus();
        form->Edit1->setCursorPosition(0);
        QTest::keyClick(form->Edit1, Qt::Key_Delete);
        QTest::keyClick(form->Edit1, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(form->Edit1->text(), "00");
        QVERIFY(!probe.calls.contains("BitBtn2Click"));
        QVERIFY(!probe.calls.contains("BitBtn8Click"));
    }

    void controlsReachTheirHandlers() {
        ProbeLog probe;
        // Each case acts and expects the named handler among the calls that follow. contains is
        // used, not equality, because one action may run more than one handler. BitBtn5Click
        // appears twice: once for the button, once for a double click in Edit5.
        const std::pair<const char*, std::function<void()>> cases[] = {
            {"RadioButton1Click", [&] { QTest::mouseClick(form->RadioButton2, Qt::LeftButton); }},
            {"CheckBox3Click", [&] { QTest::mouseClick(form->CheckBox3, Qt::LeftButton); }},
            {"CheckBox1Click", [&] { QTest::mouseClick(form->CheckBox1, Qt::LeftButton); }},
            {"RadioGroup1Click",
             [&] {
                 // Clicks at (8, 8) inside the first radio item so the press lands on its
                 // indicator.
                 QTest::mouseClick(form->RadioGroup1->Item(0), Qt::LeftButton, {}, {8, 8});
             }},
            {"Image1Click", [&] { QTest::mouseClick(form->Image1, Qt::LeftButton); }},
            {"HeaderControl1SectionClick",
             [&] { QTest::mouseClick(form->HeaderControl1->viewport(), Qt::LeftButton, {}, QPoint(20, 8)); }},
            {"LListBox1Click",
             [&] {
                 form->LListBox1->addItems({"a", "b"});
                 // Two rows are added first so that the click at (10, 5) lands on a row, not on
                 // empty viewport.
                 QTest::mouseClick(form->LListBox1->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
             }},
            {"Edit1KeyPress", [&] { QTest::keyClick(form->Edit1, Qt::Key_Return); }},
            {"Edit1Exit",
             [&] {
                 // Focuses Edit1 and discards what that reported, then tabs to Edit2, so the calls
                 // recorded afterwards come from Edit1 losing focus.
                 form->Edit1->setFocus(Qt::OtherFocusReason);
                 probe.Take();
                 form->Edit2->setFocus(Qt::TabFocusReason);
             }},
            {"Edit2KeyPress", [&] { QTest::keyClick(form->Edit2, Qt::Key_Enter); }},
            {"Edit3KeyPress", [&] { QTest::keyClick(form->Edit3, Qt::Key_Return); }},
            {"Edit7KeyPress", [&] { QTest::keyClick(form->Edit7, Qt::Key_Return); }},
            {"BitBtn5Click", [&] { QTest::mouseClick(form->BitBtn5, Qt::LeftButton); }},
            {"BitBtn5Click", [&] { QTest::mouseDClick(form->Edit5, Qt::LeftButton); }},
            {"BitBtn6Click",
             [&] {
                 // BitBtn6 is disabled at first start (see the table), and a disabled button
                 // ignores clicks.
                 form->BitBtn6->setEnabled(true);
                 QTest::mouseClick(form->BitBtn6, Qt::LeftButton);
             }},
            {"BitBtn7Click", [&] { form->Oprogramie1->trigger(); }},
        };
        for (const auto& [handler, act] : cases) {
            act();
            const QStringList calls = probe.Take();
            // On failure the message shows the expected handler followed by the calls that did
            // arrive.
            QVERIFY2(calls.contains(QString::fromLatin1(handler)),
                     qPrintable(handler + (": " + calls.join(','))));
        }
        // Header sections other than the first cannot be clicked.
        QTest::mouseClick(form->HeaderControl1->viewport(), Qt::LeftButton, {}, QPoint(300, 8));
        QVERIFY(!probe.Take().contains("HeaderControl1SectionClick"));
        // The window losing focus is not leaving the field.
        form->Edit3->setEnabled(true);
        form->Edit3->setFocus(Qt::OtherFocusReason);
        probe.Take();
        // A focus-out with the active-window reason is what a field receives when its window is
        // deactivated; that must not count as leaving the field.
        QFocusEvent windowLost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(form->Edit3, &windowLost);
        QVERIFY(!probe.Take().contains("Edit3Exit"));
        // Typed characters reach the key press handler; the field still gets them.
        QTest::keyClicks(form->Edit3, "5");
        QCOMPARE(probe.Take(), QStringList{"Edit3KeyPress"});
    }

    void drops() {
        ProbeLog probe;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/tmp/b.jpg"), QUrl("https://example.org/x.jpg"),
                      QUrl::fromLocalFile("/tmp/folder"), QUrl::fromLocalFile("/tmp/a zażółć.png")});
        // Only local file URLs are kept, in their order, folders included; the https URL is
        // dropped, and the Polish file name comes back whole.
        QCOMPARE(TForm1::DroppedLocalPaths(&data),
                 (QStringList{"/tmp/b.jpg", "/tmp/folder", Utf8("/tmp/a zażółć.png")}));
        QVERIFY(form->acceptDrops());
        // A drop anywhere on the window reaches it, over a field or the list too.
        auto dropOn = [](QWidget* target, const QMimeData* mime) {
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(target, &drop);
        };
        // The window itself, a field, the list's viewport and the preview image each produce
        // exactly one HandleDroppedFiles call.
        for (QWidget* target : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->Edit1),
                                form->LListBox1->viewport(), static_cast<QWidget*>(form->Image1)}) {
            dropOn(target, &data);
            QCOMPARE(probe.Take(), QStringList{"HandleDroppedFiles"});
        }
        QMimeData text;
        text.setText("nic");
        // Data carrying only text, with no URLs, reports no call at all.
        dropOn(form.get(), &text);
        QVERIFY(probe.Take().isEmpty());
        // QLineEdit accepts drops by default and would take dropped data as text itself; with
        // drops off here, a drop over a field reaches the window instead.
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            QVERIFY(!edit->acceptDrops());
    }

    void openDialog() {
        const auto dialog = form->MakeOpenDialog1();
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{Utf8("Zdjęcia (*.jpg *.jpeg *.jpe *.bmp *.tif *.tiff *.png *.gif)"),
                              Utf8("Wszystkie pliki (*.*)")}));
        // The photo filter, the first in the list, is the one preselected.
        QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().first());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(dialog->windowTitle().isEmpty() || !dialog->windowTitle().contains("Zorvanta"));
    }

    // Qt's own file dialogs open wide enough for their Polish texts: every side bar entry ("Komputer") and
    // a file's modification date in the user's format have the room their cells ask for, and the file list
    // shows all its columns. So at the first opening, from Qt's defaults, and at the next, from the state
    // Qt kept of the first.
    void fileDialogsShowTheirTextsWhole_data() {
        // Selects the dialog: 0 is the open dialog, 1 the folder chooser for adding photos, 2 the
        // folder chooser for the output folder.
        QTest::addColumn<int>("dialog");
        QTest::newRow("Dodaj zdjęcia do listy") << 0;
        QTest::newRow("Dodaj zdjęcia z katalogu") << 1;
        QTest::newRow("Wybierz katalog (output)") << 2;
    }
    void fileDialogsShowTheirTextsWhole() {
        QFETCH(int, dialog);
        // Test mode sends QStandardPaths to test-only locations, so the file removed below is not
        // the user's own. The guard turns it off when the test returns, including an early return
        // from a failed QVERIFY.
        QStandardPaths::setTestModeEnabled(true);
        const struct TestModeOff {
            ~TestModeOff() { QStandardPaths::setTestModeEnabled(false); }
        } testModeOff;
        // QFileDialog keeps its state in QtProject settings; removing the file makes the first
        // opening start from Qt's defaults.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/QtProject.conf"));
        QTemporaryDir dir;
        // A subfolder gives the file list a first row whose date column can be measured.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Zdjęcia z wakacji")));
        // The first pass saves dialog state when its dialog is destroyed, and the second pass
        // opens from that saved state.
        for (const char* opening : {"first", "next"}) {
            const std::unique_ptr<QFileDialog> shown =
                dialog == 0 ? form->MakeOpenDialog1()
                            : MakeFolderChooser(form.get(), dir.path(),
                                                dialog == 1 ? FolderChooserUse::AddPhotos
                                                            : FolderChooserUse::OutputFolder);
            shown->setDirectory(dir.path());
            // The width before show is the designed one, and the dialog must not end up narrower
            // than it.
            const int designedWidth = shown->width();
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
            auto* sideBar = shown->findChild<QListView*>(QStringLiteral("sidebar"));
            auto* details = shown->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(sideBar && details);

            QVERIFY(sideBar->model()->rowCount() > 0);
            for (int row = 0; row < sideBar->model()->rowCount(); ++row) {
                const QModelIndex entry = sideBar->model()->index(row, 0);
                QVERIFY2(sideBar->sizeHintForIndex(entry).width() <= sideBar->viewport()->width(),
                         qPrintable(opening + (": " + entry.data().toString())));
            }
            QModelIndex date;
            // Column 3 of QFileSystemModel is the modification date. The model fills in the
            // background, so the check polls until row 0 exists with a non-empty date.
            QTRY_VERIFY((date = details->model()->index(0, 3, details->rootIndex())).isValid() &&
                        !date.data().toString().isEmpty());
            QVERIFY2(details->sizeHintForIndex(date).width() <= details->columnWidth(3),
                     qPrintable(opening + (": " + date.data().toString())));
            // A header no longer than the viewport means every column is on screen without
            // scrolling.
            QVERIFY2(details->header()->length() <= details->viewport()->width(), opening);
            QVERIFY(shown->width() >= designedWidth);
        }
    }

    void startupAndShutdownOrder() {
        // Drops the test window so the one constructed below is the only one, and the global Form1
        // can only refer to it.
        form.reset();
        const int tokensBefore = zorvanta::ImagingActiveTokens();
        QStringList steps;
        int tokensAtCreate = -1;
        std::int32_t widthAtCreate = -1;
        TForm1* constructing = nullptr;
        // Records every handler name. At FormCreate it takes the number of active imaging tokens
        // and, through Form1, the window's TargetWidth while the window is still being
        // constructed.
        TForm1::HandlerProbe = [&](const char* name) {
            steps << name;
            if (QByteArray(name) == "FormCreate") {
                tokensAtCreate = zorvanta::ImagingActiveTokens();
                constructing = Form1;
                widthAtCreate = constructing ? constructing->TargetWidth : -1;
            }
            return false;
        };
        auto window = std::make_unique<TForm1>();
        QCOMPARE(steps, QStringList{"FormCreate"});
        QCOMPARE(tokensAtCreate, tokensBefore + 1); // imaging started before FormCreate
        QCOMPARE(widthAtCreate, 0);                 // the defaults are FormCreate's
        QCOMPARE(window->TargetWidth, 100);
        QCOMPARE(window->TargetHeight, 100);
        QCOMPARE(window->WidthPercent, 100.0);
        QCOMPARE(window->HeightPercent, 100.0);
        QVERIFY(window->acceptDrops());
        QVERIFY(window->PendingFiles.isEmpty());
        QVERIFY(window->LastFolder.isEmpty());
        QVERIFY(window->CodecToken != 0);
        // While the window lives, the global Form1 points to it.
        QCOMPARE(Form1, window.get());

        window->show();
        // Closing reports FormClose; FormDestroy comes only when the object itself is deleted.
        window->close();
        QCOMPARE(steps.last(), "FormClose");
        const zorvanta::CodecToken token = window->CodecToken;
        window.reset();
        // The hook is cleared only after the reset, so FormDestroy is still recorded.
        TForm1::HandlerProbe = nullptr;
        QCOMPARE(steps, (QStringList{"FormCreate", "FormClose", "FormDestroy"}));
        // Destroying the window gives its token back, so the count is back to what it was before.
        QCOMPARE(zorvanta::ImagingActiveTokens(), tokensBefore);
        // Shutting down a token a second time returns false.
        QVERIFY(!zorvanta::ImagingShutdown(token)); // already given back, once
        QCOMPARE(Form1, nullptr);
    }

    // A close request (the close box, Alt+F4) while a batch, an add, a recalculation or a preview runs is
    // refused: the window stays and writes no settings file. Once the work is done the same request closes
    // the window and writes the file. The request comes from the event loop the work lets run (for a
    // preview, once its render is under way: the loop's second turn with the window busy), or, for an
    // add, as its rows go in.
    void closeRefusedWhileALongOperationRuns_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("batch") << "batch";
        QTest::newRow("adding photos") << "adding";
        QTest::newRow("recalculation") << "recalculation";
        QTest::newRow("preview") << "preview";
    }
    void closeRefusedWhileALongOperationRuns() {
        QFETCH(QString, operation);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath("a.png");
        QImage picture(4, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(photo, "PNG"));
        const QString settings = QString::fromStdString(zorvanta::WindowSettingsPath());
        // For every operation but adding, the photo is put in the list first so the operation has
        // something to work on; for adding, the drop itself is the operation.
        if (operation != "adding")
            form->HandleDroppedFiles({photo});
        form->Edit5->setText(dir.path() + "/");

        // The defaults are the opposite of the expected results, so a close request that never ran
        // makes the checks fail.
        struct During {
            bool asked = false, accepted = true, visible = false, written = true;
        } during;
        auto askToClose = [&] {
            // std::exchange makes only the first call act, since rowsInserted and the
            // zero-interval timer may fire more than once.
            if (std::exchange(during.asked, true))
                return;
            during.accepted = form->close();
            during.visible = form->isVisible();
            during.written = QFile::exists(settings);
        };
        QObject context;
        QTimer turns;
        int busyTurns = 0;
        if (operation == "adding") {
            connect(form->LListBox1->model(), &QAbstractItemModel::rowsInserted, &context, askToClose);
        } else if (operation == "preview") {
            connect(&turns, &QTimer::timeout, &context, [&] {
                // Counts only the turns during which the window is disabled, and asks to close on
                // the second one.
                if (!form->isEnabled() && ++busyTurns == 2)
                    askToClose();
            });
            turns.start(0);
        } else {
            // A zero-delay single shot fires on the first turn of the event loop that the work
            // lets run.
            QTimer::singleShot(0, &context, askToClose);
        }

        // Each operation runs synchronously and returns only after it is done; the close request
        // arrives from inside it.
        if (operation == "batch")
            form->BitBtn6Click();
        else if (operation == "adding")
            form->HandleDroppedFiles({photo});
        else if (operation == "preview")
            form->LListBox1Click();
        else
            form->RecalculateSizes();
        // Stops the preview's timer so it cannot fire after the test.
        turns.stop();
        QVERIFY(during.asked);
        QVERIFY(!during.accepted);
        QVERIFY(during.visible);
        QVERIFY(!during.written);
        QVERIFY(form->isVisible());
        // The window is enabled again once the work is done.
        QVERIFY(form->isEnabled());
        QVERIFY(!QFile::exists(settings));

        // The same request now closes the window and writes the settings file; removing the file
        // keeps it from affecting the next test.
        QVERIFY(form->close());
        QVERIFY(QFile::exists(settings));
        QFile::remove(settings);
    }

    // A close whose settings file can't be written does not complete: the error box names the file, and the
    // window stays open with its list. Once the file can be written, the next close writes it and closes.
    void unwritableSettingsFileKeepsTheWindowOpen() {
        const QString settings = QString::fromStdString(zorvanta::WindowSettingsPath());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Look]\nTop=10\n");
        file.close();
        // Read-only permission bits make the write at close time fail.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // A list entry in the tagged form, so the check below can show the list survived the
        // failed close.
        form->LListBox1->addItem(QStringLiteral("<n>/a/b.jpg</n><w>8</w><h>6</h><nw>8</nw><nh>6</nh>"));

        BoxCatcher catcher;
        // Armed before close, because close shows the error box modally and does not return until
        // it is dismissed.
        catcher.Arm();
        QVERIFY(!form->close());
        QVERIFY(catcher.seen);
        QCOMPARE(catcher.title, "Zorvanta");
        // The message is the fixed prefix, the settings path and a full stop.
        QCOMPARE(catcher.text, QStringLiteral("Unable to write to ") + settings + ".");
        QVERIFY(form->isVisible());
        QCOMPARE(form->LListBox1->count(), 1);

        // Adding the owner's write bit back lets the next close write the file.
        QVERIFY(file.setPermissions(file.permissions() | QFile::WriteOwner));
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The rewritten file now holds a Width2= key, so the close really wrote it.
        QVERIFY(file.readAll().contains("Width2="));
        file.close();
        QFile::remove(settings);
    }

    void errorBox() {
        // No window is needed; the box is only built here, not shown.
        form.reset();
        const auto box = ZorvantaApplication::MakeErrorBox(Utf8("Brak pliku zdjęcie.jpg"));
        QCOMPARE(box->windowTitle(), "Zorvanta");
        // The given text comes back with a full stop appended.
        QCOMPARE(box->text(), Utf8("Brak pliku zdjęcie.jpg."));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);

        // An exception escaping a handler is shown and the loop carries on.
        Thrower thrower;
        BoxCatcher catcher;
        catcher.Arm();
        QEvent event(QEvent::User);
        // The exception leaves Thrower::event during sendEvent. The catcher armed above then sees
        // the error box, clicks Ok, and sendEvent returns normally.
        QApplication::sendEvent(&thrower, &event);
        QVERIFY(catcher.seen);
        QCOMPARE(catcher.title, "Zorvanta");
        QCOMPARE(catcher.text, Utf8("Nie można otworzyć pliku."));
        QCOMPARE(catcher.icon, QMessageBox::Critical);
        // Anything that is not a std::exception shows an empty message.
        thrower.plain = true;
        BoxCatcher plain;
        plain.Arm();
        QApplication::sendEvent(&thrower, &event);
        QVERIFY(plain.seen);
        QCOMPARE(plain.text, QString());
    }
};

int main(int argc, char** argv) {
    // The application object must exist before any widget is built; qExec then runs every private
    // slot in order, with init and cleanup around each.
    ZorvantaApplication application(argc, argv);
    TForm1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "TForm1Test.moc"
