/*
 * Qt Test cases for the main window TForm1, run against a fresh temporary folder and a freshly
 * opened window for each test (init, cleanup). Tests write small fixture photos, add list entries
 * as composed records or by simulated drops, then run the window's handlers directly or through
 * simulated mouse input. Since handlers spin the event loop while they work, zero-delay
 * single-shot timers armed beforehand fire inside them: BusyLook records how the window looked
 * while busy, and BoxCatcher records and closes message boxes so a modal box does not stop the
 * run. Checks cover preview pixels, which entry a refresh shows, the full-screen preview window,
 * batch outputs and the failure report.
 */
#include "i18n/Translation.h"
#include "imaging/OutputWriter.h"
#include "imaging/PhotoJob.h"
#include "photolist/PhotoRecord.h"
#include "tests/window/main/MainWindowAtFirstStart.h"
#include "window/main/TForm1.h"
#include "window/preview/TForm5.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/PreviewImage.h"
#include "window/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <memory>
#include <vips/vips8>

namespace {

using zorvanta::MakeArgb;

// The colours of the 4 x 2 fixture, row by row.
const std::uint32_t kFixtureColours[2][4] = {
    {MakeArgb(255, 255, 0, 0), MakeArgb(255, 0, 255, 0), MakeArgb(255, 0, 0, 255),
     MakeArgb(255, 255, 255, 255)},
    {MakeArgb(255, 0, 0, 0), MakeArgb(255, 255, 255, 0), MakeArgb(255, 0, 255, 255),
     MakeArgb(255, 255, 0, 255)},
};

// Writes a photo made by the test: the 4 x 2 fixture colours repeated over the given size.
void WritePhoto(const QString& path, int width = 4, int height = 2,
                zorvanta::OutputFormat format = zorvanta::OutputFormat::Png) {
    // A failed check in this void helper records the failure but only returns from the helper, so
    // the calling test goes on to its next check.
    zorvanta::Bitmap bitmap;
    QCOMPARE(zorvanta::Bitmap::Create(width, height, bitmap), zorvanta::Status::Ok);
    // Tiling by x % 4 and y % 2: in a 6 x 4 photo, pixel (5, 3) takes kFixtureColours[1][1].
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.At(x, y) = kFixtureColours[y % 2][x % 4];
    // The quality argument 90 is passed for every format; only the Ok() of the result is checked.
    QVERIFY(zorvanta::WriteBitmap(bitmap, path.toStdString(), format, 90).Ok());
}

// Builds an entry's text with ComposePhotoRecord from the source path, its size and the new size;
// NewSize reads this same text back with ParsePhotoRecord.
QString Record(const QString& path, int width, int height, int newWidth, int newHeight) {
    return QString::fromStdString(
        zorvanta::ComposePhotoRecord(path.toStdString(), width, height, newWidth, newHeight));
}

// A missing or unreadable file gives an empty array, not a failure.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Closes every modal message box as soon as it shows, keeping what it showed. Lives as a QObject so that
// no pending check outlives the test.
class BoxCatcher : public QObject {
public:
    // One caught box. The parent and its focus widget are read before the box is closed.
    struct Box {
        QString title, text;
        QMessageBox::Icon icon;
        QWidget* parent;
        QWidget* parentFocus; // the focus the owner window keeps under the box
    };
    // Boxes in the order they were caught.
    QList<Box> boxes;
    // Arms at construction, so a catcher must exist before the handler that shows a box is called.
    BoxCatcher() { Arm(); }

private:
    // A zero-delay timer with this object as context fires on each event-loop pass, including
    // passes of a nested loop such as a modal box's. It is dropped when the catcher is destroyed,
    // so no check outlives the test. Only a QMessageBox that is the active modal widget is caught.
    void Arm() {
        QTimer::singleShot(0, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.append({box->windowTitle(), box->text(), box->icon(), box->parentWidget(),
                              box->parentWidget() ? box->parentWidget()->focusWidget() : nullptr});
                // Clicking Ok ends the box's modal loop, so the handler that showed it can
                // continue. Each caught box is expected to have an Ok button.
                box->button(QMessageBox::Ok)->click();
            }
            // Re-armed whether or not a box was found, so a second box from the same handler is
            // caught too.
            Arm();
        });
    }
};

// What the window looked like the first time the event loop ran inside a handler.
struct BusyLook {
    // Stays false until the timer has fired, so a handler that never spins the loop fails the
    // check on seen.
    bool seen = false;
    bool windowEnabled = true;
    bool barVisible = false;
    // -1 marks "not recorded", which a recorded bar value cannot be mistaken for.
    int barMaximum = -1;
    int barValue = -1;
    bool hourglass = false;
};

} // namespace

// Each private slot is one test; QtTest calls init before each and cleanup after each.
class ImagingWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // One temporary folder per test, deleted when reset in cleanup.
    std::unique_ptr<QTemporaryDir> dir;

    QString Path(const QString& name) const { return dir->filePath(name); }
    // Drops local files on the photo list as the desktop delivers a drop.
    void Drop(const QStringList& paths) {
        // Builds file URLs and sends a drag-enter and then a drop to the list's viewport at (20,
        // 20), in the order a real drag delivers them. sendEvent handles both before Drop returns.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QWidget* rows = form->LListBox1->viewport();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(rows, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(rows, &drop);
    }
    // The middle of a row of the photo list, in its viewport.
    static QPoint RowPoint(int row) { return {20, row * 18 + 9}; }
    // The new size an entry's record holds.
    QSize NewSize(int row) const {
        // Gives an invalid QSize when the record cannot be parsed, so it never equals a real size.
        zorvanta::PhotoRecordFields fields;
        const bool read =
            zorvanta::ParsePhotoRecord(form->LListBox1->item(row)->text().toStdString(), fields);
        return read ? QSize(fields.newWidth, fields.newHeight) : QSize();
    }
    void AddEntry(const QString& path, int width, int height, int newWidth, int newHeight) {
        // Puts the record text into the list directly, with no drop. The sizes given are stored as
        // passed and are not read from the file.
        form->LListBox1->addItem(Record(path, width, height, newWidth, newHeight));
    }
    // Records the window's state at the first event-loop pass after arming, that is, inside the
    // handler called next. The lambda holds look by reference, so look must outlive context, which
    // bounds the timer's life.
    void ArmBusyLook(BusyLook& look, QObject* context) {
        QTimer::singleShot(0, context, [this, &look] {
            look.seen = true;
            look.windowEnabled = form->isEnabled();
            look.barVisible = form->ProgressBar1->isVisible();
            look.barMaximum = form->ProgressBar1->maximum();
            look.barValue = form->ProgressBar1->value();
            // Counts as an hourglass only when the top override cursor is a wait cursor.
            look.hourglass = QApplication::overrideCursor() != nullptr &&
                             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
    }
    // After a handler: window enabled again, progress bar hidden, no override cursor left on the
    // stack.
    void VerifyRestored() {
        QVERIFY(form->isEnabled());
        QVERIFY(form->ProgressBar1->isHidden());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

private Q_SLOTS:
    // The output folder field points at the temporary folder, with a trailing slash, so outputs
    // land next to the sources unless a test sets another folder.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        form = OpenMainWindowAtFirstStart();
        // Focus checks later in these tests depend on the window being active.
        QVERIFY(form->isActiveWindow());
        form->Edit5->setText(dir->path() + "/");
    }
    // The window goes first, then the folder it may still reference.
    void cleanup() {
        form.reset();
        dir.reset();
    }

    // ---- preview ----

    void previewShowsTheEntryAtItsNewSize() {
        // Default 4 x 2 fixture, shown at twice its size.
        WritePhoto(Path("a.png"));
        AddEntry(Path("a.png"), 4, 2, 8, 4);
        form->RadioGroup1->SetItemIndex(0); // "Zwykła": each source pixel becomes a 2 x 2 block
        // Focus is put on the list so the test can check that the render hands it back.
        form->LListBox1->setFocus();
        BusyLook look;
        // Local context: the timer cannot fire after this test function returns.
        QObject context;
        ArmBusyLook(look, &context);
        // The second argument false renders for the pane only; renderToSaveWritesOneEntry covers
        // true.
        form->RenderPhoto(0, false);

        QVERIFY(look.seen); // the loop ran once inside the render, with the window busy
        QVERIFY(!look.windowEnabled);
        QVERIFY(look.hourglass);
        VerifyRestored();
        // The focus returns to the list after the window is enabled again.
        QCOMPARE(QApplication::focusWidget(), form->LListBox1);

        const QImage shown = form->Image1->Picture().toImage();
        QCOMPARE(shown.size(), QSize(8, 4));
        // Each source pixel fills a 2 x 2 block: shown pixel (5, 3) comes from source (2, 1),
        // which is kFixtureColours[1][2].
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(shown.pixel(x, y), QRgb(kFixtureColours[y / 2][x / 2]));

        // The switch is read at each render: red through the grayscale pass.
        {
            // The blocker keeps the tick from running the box's own handler. Only the next
            // explicit render can then pick up the new state.
            const QSignalBlocker blocker(form->CheckBox1);
            form->CheckBox1->setChecked(true);
        }
        form->RenderPhoto(0, false);
        // Expected numbers for the top-left pixel, which is red in the fixture.
        QCOMPARE(form->Image1->Picture().toImage().pixel(0, 0), qRgb(129, 128, 127));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files),
                 QStringList{"a.png"}); // the preview writes nothing
    }

    // Each row is an index into RadioGroup1.
    void previewShowsTransparencyOnTheBlackFrame_data() {
        QTest::addColumn<int>("method");
        QTest::newRow("Zwykła") << 0;
        QTest::newRow("Bilinear") << 1;
        QTest::newRow("Bicubic") << 2;
    }
    void previewShowsTransparencyOnTheBlackFrame() {
        QFETCH(int, method);
        // 8 x 4: left half transparent red, right half white at half opacity.
        zorvanta::Bitmap bitmap;
        // Written directly rather than with WritePhoto, because the fixture colours are all
        // opaque.
        QCOMPARE(zorvanta::Bitmap::Create(8, 4, bitmap), zorvanta::Status::Ok);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                bitmap.At(x, y) = x < 4 ? MakeArgb(0, 255, 0, 0) : MakeArgb(128, 255, 255, 255);
        QVERIFY(
            zorvanta::WriteBitmap(bitmap, Path("clear.png").toStdString(), zorvanta::OutputFormat::Png, 90)
                .Ok());
        // New size equal to the source size, so no scaling step alters the alpha values checked
        // below.
        AddEntry(Path("clear.png"), 8, 4, 8, 4);
        form->RadioGroup1->SetItemIndex(method);
        form->RenderPhoto(0, false);

        const QImage picture = form->Image1->Picture().toImage();
        QCOMPARE(picture.size(), QSize(8, 4));
        // A fully transparent source pixel comes back with all four channels zero, and the half
        // alpha of 128 is kept unchanged.
        QCOMPARE(picture.pixel(0, 0), qRgba(0, 0, 0, 0));
        QCOMPARE(qAlpha(picture.pixel(7, 3)), 128);
        // What the pane shows: black through the transparent half, grey where white is half opaque.
        const QImage shown = form->Image1->grab().toImage();
        // The 8 x 4 picture is centred in the pane: in a 200 x 100 pane, origin is (96, 48).
        const QPoint origin((form->Image1->width() - 8) / 2, (form->Image1->height() - 4) / 2);
        QCOMPARE(QColor(shown.pixel(origin + QPoint(1, 1))), QColor(Qt::black));
        const QColor grey(shown.pixel(origin + QPoint(7, 2)));
        // White at alpha 128 over black gives a neutral grey near 128. A difference of 2 is
        // allowed for rounding.
        QVERIFY2(std::abs(grey.red() - 128) <= 2 && grey.red() == grey.green() && grey.green() == grey.blue(),
                 qPrintable(grey.name()));
    }

    void previewShowsAWideGamutPhotoInSrgb() {
        // sRGB colours stored as a phone stores them: as Display P3 numbers with the P3 profile embedded.
        const std::uint32_t srgb[2] = {MakeArgb(255, 230, 20, 30), MakeArgb(255, 30, 160, 60)};
        std::vector<unsigned char> raw;
        // 2 * 8 * 8 = 128 pixels, three bytes each: shifts 16, 8 and 0 take red, green and blue.
        // Pixels 0 to 63, the top 8 rows of an 8-wide image, get srgb[0]; the bottom 8 rows get
        // srgb[1].
        for (int i = 0; i < 2 * 8 * 8; ++i)
            for (int shift : {16, 8, 0})
                raw.push_back(static_cast<unsigned char>(srgb[i / 64] >> shift));
        // An 8 x 16, three-band, 8-bit image, tagged as sRGB so icc_transform has a known source
        // space.
        const vips::VImage sRgbImage =
            vips::VImage::new_from_memory(raw.data(), raw.size(), 8, 16, 3, VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const vips::VImage p3 = sRgbImage.icc_transform("p3");
        // Makes sure the stored green differs from the sRGB value by more than 20, so a render
        // that skipped colour management could not pass the tolerance below.
        QVERIFY(std::abs(static_cast<int>(p3.getpoint(0, 0)[1]) - 20) > 20); // the stored numbers differ
        p3.pngsave(Path("p3.png").toUtf8().constData());
        // Rendered at half size: 4 x 8.
        AddEntry(Path("p3.png"), 8, 16, 4, 8);
        form->RenderPhoto(0, false);

        const QImage shown = form->Image1->Picture().toImage();
        QCOMPARE(shown.size(), QSize(4, 8));
        // Shown row 0 comes from the top half and row 7 from the bottom half of the source. Each
        // channel must be within 3 of the sRGB value.
        for (const auto& [y, expected] : {std::pair{0, srgb[0]}, {7, srgb[1]}}) {
            const QRgb got = shown.pixel(2, y);
            QVERIFY2(std::abs(qRed(got) - zorvanta::RedOf(expected)) <= 3 &&
                         std::abs(qGreen(got) - zorvanta::GreenOf(expected)) <= 3 &&
                         std::abs(qBlue(got) - zorvanta::BlueOf(expected)) <= 3,
                     qPrintable(QString::number(got, 16)));
        }
    }

    // Rows: a source that does not exist, a new width of 0, and a file that cannot be decoded.
    void previewOfAFailedRenderIsEmpty_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("newWidth");
        QTest::newRow("missing source") << "gone.png" << 8;
        QTest::newRow("new size 0") << "a.png" << 0;
        QTest::newRow("damaged file") << "bad.jpg" << 8;
    }
    void previewOfAFailedRenderIsEmpty() {
        QFETCH(QString, name);
        QFETCH(int, newWidth);
        WritePhoto(Path("a.png"));
        QFile bad(Path("bad.jpg"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // A .jpg file whose content is not a photo that can be decoded.
        bad.write(QByteArray("\xFF\xD8\xFF\xE0 not a photo", 18));
        bad.close();
        // Entry 0 renders, so the pane holds a picture before the failing render. This shows that
        // a failure clears it rather than leaving the old one.
        AddEntry(Path("a.png"), 4, 2, 8, 4);
        AddEntry(Path(name), 4, 2, newWidth, 4);

        form->RenderPhoto(0, false);
        QVERIFY(!form->Image1->Picture().isNull());
        form->RenderPhoto(1, false);
        QVERIFY(form->Image1->Picture().isNull());
        VerifyRestored();
    }

    // ---- preview refresh ----

    // Each control that refreshes the preview, with "Podgląd" ticked or not, and on an empty list; the
    // entries (a 4 x 2 and a 3 x 6 photo) dropped on the window, then either clicked (row 0, then row 1
    // with Ctrl: row 1 has the focus rectangle, not being the first selected) or never clicked (the
    // designed list's focus is on row 0 then). Every handler refreshes the same entry: the focused one, at
    // the new size its record holds after the handler ran.
    void previewRefresh_data() {
        // Five triggers times four cases give 20 rows.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("previewOn");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<bool>("clicked");
        for (const char* trigger :
             {"list click", "scaling method", "grayscale box", "menu item", "recalculation"}) {
            QTest::addRow("%s, entry clicked", trigger)
                << QString::fromLatin1(trigger) << true << false << true;
            QTest::addRow("%s, dropped without a click", trigger)
                << QString::fromLatin1(trigger) << true << false << false;
            QTest::addRow("%s, preview off", trigger)
                << QString::fromLatin1(trigger) << false << false << true;
            QTest::addRow("%s, empty list", trigger) << QString::fromLatin1(trigger) << true << true << false;
        }
    }
    void previewRefresh() {
        QFETCH(QString, trigger);
        QFETCH(bool, previewOn);
        QFETCH(bool, emptyList);
        QFETCH(bool, clicked);
        // A 4 x 2 and a 3 x 6 photo get different new sizes, which the check further down relies
        // on.
        if (!emptyList) {
            WritePhoto(Path("a.png"), 4, 2);
            WritePhoto(Path("b.png"), 3, 6);
            // Records for dropped files are composed by the window, so new sizes come from its own
            // settings.
            Drop({Path("a.png"), Path("b.png")});
            QCOMPARE(form->LListBox1->count(), 2);
        }
        if (clicked) {
            // A plain click on row 0 followed by a Ctrl-click on row 1 leaves both rows selected,
            // with row 1 current.
            QTest::mouseClick(form->LListBox1->viewport(), Qt::LeftButton, {}, RowPoint(0));
            QTest::mouseClick(form->LListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(1));
            QCOMPARE(form->LListBox1->selectedItems().size(), 2);
        }
        // The menu item turns its check mark over before its handler runs.
        form->Pokazujpodgld1->setChecked(trigger == "menu item" ? !previewOn : previewOn);
        // A 1 x 1 magenta pixmap whose cacheKey shows whether the pane kept it or got a new
        // picture.
        QPixmap before(1, 1);
        before.fill(Qt::magenta);
        form->Image1->SetPicture(before);

        if (trigger == "list click")
            Q_EMIT form->LListBox1->Click();
        else if (trigger == "scaling method")
            QTest::mouseClick(form->RadioGroup1->Item(0), Qt::LeftButton, {}, {8, 8}); // "Zwykła"
        else if (trigger == "grayscale box")
            QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
        else if (trigger == "menu item")
            form->Pokazujpodgld1->trigger();
        else
            form->RecalculateSizes();
        // For the menu item, this confirms that triggering it turned the mark over into the state
        // the row asks for.
        QCOMPARE(form->Pokazujpodgld1->isChecked(), previewOn);
        VerifyRestored();

        const QPixmap shown = form->Image1->Picture();
        if (!previewOn || emptyList) {
            QCOMPARE(shown.cacheKey(), before.cacheKey()); // the pane keeps its picture
            return;
        }
        // Guards the check below: it can tell which entry was shown only if the two sizes differ.
        QVERIFY(NewSize(1) != NewSize(0)); // the two entries tell apart
        // A clicked list shows row 1, the current row; an untouched list shows row 0.
        QCOMPARE(shown.size(), NewSize(clicked ? 1 : 0));
    }

    // A selection dragged with the mouse from row 0 to row 3: the preview shows row 3, where the focus
    // settled, not row 0 where the press began.
    void dragSelectionPreviewsWhereItSettles() {
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << Path(QStringLiteral("p%1.png").arg(i));
            // Sizes 4 x 2, 5 x 5, 6 x 8 and 7 x 11, so each row's new size can be told from the
            // others.
            WritePhoto(paths.last(), 4 + i, 2 + 3 * i);
        }
        Drop(paths);
        QWidget* rows = form->LListBox1->viewport();
        QTest::mousePress(rows, Qt::LeftButton, {}, RowPoint(0));
        // The press alone has already previewed row 0, before any move.
        QCOMPARE(form->Image1->Picture().size(), NewSize(0)); // the press shows its entry at once
        QTest::mouseMove(rows, RowPoint(1));
        QTest::mouseMove(rows, RowPoint(3));
        QTest::mouseRelease(rows, Qt::LeftButton, {}, RowPoint(3));

        // The drag makes row 3 current and selects all four rows.
        QCOMPARE(form->LListBox1->ItemIndex(), 3);
        QCOMPARE(form->LListBox1->selectedItems().size(), 4);
        QCOMPARE(form->Image1->Picture().size(), NewSize(3));
        VerifyRestored();
    }

    // ---- full-screen preview ----

    void fullScreenPreview_data() {
        QTest::addColumn<QSize>("picture"); // empty: no preview yet
        QTest::addColumn<bool>("clickImage");
        QTest::addColumn<bool>("scrolls");
        // The oversized row is 300 wider and 200 taller than the primary screen.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QTest::newRow("small, click beside it") << QSize(40, 30) << false << false;
        QTest::newRow("small, click on it") << QSize(40, 30) << true << false;
        QTest::newRow("larger than the screen") << screen + QSize(300, 200) << true << true;
        QTest::newRow("no preview yet") << QSize() << false << false;
    }
    void fullScreenPreview() {
        QFETCH(QSize, picture);
        QFETCH(bool, clickImage);
        QFETCH(bool, scrolls);
        // An empty size sets no picture, so the pane stays as init left it.
        if (!picture.isEmpty()) {
            QPixmap pixmap(picture);
            pixmap.fill(Qt::red);
            form->Image1->SetPicture(pixmap);
        }

        // What the full-screen window showed, read while it was open.
        struct Seen {
            bool shown = false, frameless = false;
            QString title;
            QRect geometry, imageGeometry;
            QSize imageSize;
            QColor background;
            int horizontalMax = -1, verticalMax = -1;
        } seen;
        QObject context;
        // Image1Click does not return while the window is shown, so this runs inside it. It polls
        // every 10 ms until Form5 exists, is the active modal widget and is visible. The
        // std::function captures itself by reference so it can reschedule itself.
        std::function<void()> look = [&] {
            TForm5* shown = Form5;
            if (!shown || QApplication::activeModalWidget() != shown || !shown->isVisible()) {
                QTimer::singleShot(10, &context, look);
                return;
            }
            seen.shown = true;
            seen.frameless = shown->windowFlags().testFlag(Qt::FramelessWindowHint);
            seen.title = shown->windowTitle();
            seen.geometry = shown->geometry();
            seen.imageGeometry = shown->Image1->geometry();
            seen.imageSize = shown->Image1->pixmap().size();
            seen.background = shown->ScrollBox1->viewport()->palette().color(QPalette::Window);
            // The scroll maxima are above 0 only when the picture is larger than the viewport.
            seen.horizontalMax = shown->ScrollBox1->horizontalScrollBar()->maximum();
            seen.verticalMax = shown->ScrollBox1->verticalScrollBar()->maximum();
            QWidget* viewport = shown->ScrollBox1->viewport();
            // Clicks either on the picture or 5 pixels in from the viewport's bottom-right corner,
            // beside a small picture.
            if (clickImage)
                QTest::mouseClick(shown->Image1, Qt::LeftButton, {}, QPoint(5, 5));
            else
                QTest::mouseClick(viewport, Qt::LeftButton, {},
                                  viewport->rect().bottomRight() - QPoint(5, 5));
            // Closing ends the modal showing, so Image1Click can return.
            if (Form5 && Form5->isVisible()) // not closed by the click: close it so the test goes on
                Form5->close();
        };
        // Armed before the handler is called, since the handler does not return until the window
        // closes.
        QTimer::singleShot(0, &context, look);
        form->Image1Click();

        QVERIFY(seen.shown);
        // After return, the global pointer has been cleared and the window is gone.
        QCOMPARE(Form5, nullptr); // destroyed after the showing
        QVERIFY(seen.frameless);
        QCOMPARE(seen.title, QString::fromUtf8("Podgląd"));
        QCOMPARE(seen.geometry, QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(seen.background, QColor(Qt::black));
        // The picture sits at the top-left of the scroll area at its own size; with no preview,
        // the size is 0 x 0.
        QCOMPARE(seen.imageGeometry, QRect(QPoint(0, 0), picture.isEmpty() ? QSize(0, 0) : picture));
        QCOMPARE(seen.imageSize, picture.isEmpty() ? QSize(0, 0) : picture);
        QCOMPARE(seen.horizontalMax > 0, scrolls);
        QCOMPARE(seen.verticalMax > 0, scrolls);
        QVERIFY(form->isVisible());
    }

    // ---- batch ----

    void batchWritesWhatItCanAndReportsTheRest() {
        // Expected outcomes, in list order: a.png writes a_n.jpg at 3 x 2; missing.png fails;
        // b.png, with new width 0, fails; c.png fails because c_n.jpg is a listed source; c_n.jpg
        // writes c_n_n.jpg at 2 x 2; f.png fails because f_n.jpg is a folder. That makes 4
        // failures out of 6.
        WritePhoto(Path("a.png"), 6, 4);
        WritePhoto(Path("b.png"));
        WritePhoto(Path("c.png"));
        WritePhoto(Path("c_n.jpg"), 4, 2,
                   zorvanta::OutputFormat::Jpg); // a source that c.png's output would hit
        WritePhoto(Path("f.png"));
        QVERIFY(QDir(dir->path()).mkdir("f_n.jpg")); // a folder where f.png's output would go
        // Taken before the runs, to show that the listed source c_n.jpg keeps its bytes.
        const QByteArray sourceBefore = ReadAll(Path("c_n.jpg"));

        AddEntry(Path("a.png"), 6, 4, 3, 2);
        AddEntry(Path("missing.png"), 4, 2, 2, 1);
        AddEntry(Path("b.png"), 4, 2, 0, 1);
        AddEntry(Path("c.png"), 4, 2, 2, 1);
        AddEntry(Path("c_n.jpg"), 4, 2, 2, 2);
        AddEntry(Path("f.png"), 4, 2, 2, 1);

        const QString expectedStart = QString::fromUtf8("Nie udało się zapisać zdjęć: 4 z 6.");
        // Two runs, to check that a repeated batch fails and succeeds in the same way.
        for (int run = 0; run < 2; ++run) {
            // The second run writes the same paths again.
            QFile::remove(Path("a_n.jpg"));
            QFile::remove(Path("c_n_n.jpg"));
            // The window must be active for the focus checks on the box.
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
            form->LListBox1->setFocus();
            // The catcher also serves as the busy-look timer's context, so both end with this run.
            BoxCatcher catcher;
            BusyLook look;
            ArmBusyLook(look, &catcher);
            form->BitBtn6Click();

            QVERIFY(look.seen);
            QVERIFY(!look.windowEnabled);
            QVERIFY(look.barVisible);
            QVERIFY(look.hourglass);
            // Bar maximum is the number of entries; at the first loop pass, no entry has been
            // counted yet.
            QCOMPARE(look.barMaximum, 6);
            QCOMPARE(look.barValue, 0);
            VerifyRestored();
            // The bar reaches 6 although four entries failed, so each entry counts whether it was
            // written or not.
            QCOMPARE(form->ProgressBar1->value(), 6);

            const zorvanta::ImageHeader a = zorvanta::ReadImageHeader(Path("a_n.jpg").toStdString());
            QCOMPARE(a.status, zorvanta::Status::Ok);
            QCOMPARE(QSize(a.width, a.height), QSize(3, 2));
            const zorvanta::ImageHeader cc = zorvanta::ReadImageHeader(Path("c_n_n.jpg").toStdString());
            QCOMPARE(QSize(cc.width, cc.height), QSize(2, 2));
            QCOMPARE(ReadAll(Path("c_n.jpg")), sourceBefore); // a source of the list is never written
            QVERIFY(QFileInfo(Path("f_n.jpg")).isDir());
            QVERIFY(QDir(Path("f_n.jpg")).isEmpty());
            // Nothing else: no output of a failed entry, no temporary file left behind.
            QStringList names = QDir(dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
            names.sort();
            QCOMPARE(names, (QStringList{"a.png", "a_n.jpg", "b.png", "c.png", "c_n.jpg", "c_n_n.jpg",
                                         "f.png", "f_n.jpg"}));

            QCOMPARE(catcher.boxes.size(), 1);
            const BoxCatcher::Box& box = catcher.boxes.front();
            QCOMPARE(box.parent, form.get());
            QCOMPARE(box.parentFocus, form->LListBox1); // the focus came back after the run
            QCOMPARE(box.icon, QMessageBox::Warning);
            QVERIFY2(box.text.startsWith(expectedStart), qPrintable(box.text));
            // One summary line, then one line per failed entry in list order: 1 + 4 = 5.
            const QStringList lines = box.text.split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 5);
            const QStringList failed{"missing.png", "b.png", "c.png", "f.png"};
            for (int i = 0; i < failed.size(); ++i)
                QVERIFY2(lines[i + 1].startsWith(Path(failed[i]) + ": "), qPrintable(lines[i + 1]));
            // The reasons in Polish, as the window speaks.
            QVERIFY2(lines[1].endsWith(QString::fromUtf8(": plik nie istnieje")), qPrintable(lines[1]));
            // lines[3] belongs to c.png, whose output name c_n.jpg is a listed source.
            QVERIFY2(lines[3].endsWith(QString::fromUtf8(": nowy plik zastąpiłby zdjęcie źródłowe z listy")),
                     qPrintable(lines[3]));
        }
    }

    void batchWithoutFailuresShowsNothing() {
        WritePhoto(Path("a.png"));
        AddEntry(Path("a.png"), 4, 2, 2, 1);
        BoxCatcher catcher;
        form->BitBtn6Click();
        QVERIFY(QFile::exists(Path("a_n.jpg")));
        QVERIFY(catcher.boxes.isEmpty());
        VerifyRestored();
    }

    // One name in two folders, and two formats of one name: the first photo writes the new file, the later
    // ones fail and are listed at the end with the photo that writes it.
    void batchNeverLetsALaterPhotoReplaceAnEarlierOnesFile() {
        // Three entries whose outputs all map to out/IMG_n.jpg: two IMG.png files in different
        // folders, and an IMG.gif.
        QVERIFY(QDir(dir->path()).mkpath("in/a"));
        QVERIFY(QDir(dir->path()).mkpath("in/b"));
        QVERIFY(QDir(dir->path()).mkdir("out"));
        WritePhoto(Path("in/a/IMG.png"), 6, 4);
        WritePhoto(Path("in/b/IMG.png"), 4, 6);
        WritePhoto(Path("in/a/IMG.gif"), 4, 4, zorvanta::OutputFormat::Gif);
        AddEntry(Path("in/a/IMG.png"), 6, 4, 3, 2);
        AddEntry(Path("in/b/IMG.png"), 4, 6, 2, 3);
        AddEntry(Path("in/a/IMG.gif"), 4, 4, 2, 2);
        form->Edit5->setText(Path("out") + "/");
        BoxCatcher catcher;
        form->BitBtn6Click();

        // Only the first entry, the 6 x 4 photo scaled to 3 x 2, writes the file.
        QCOMPARE(QDir(Path("out")).entryList(QDir::Files), QStringList{"IMG_n.jpg"});
        const zorvanta::ImageHeader written = zorvanta::ReadImageHeader(Path("out/IMG_n.jpg").toStdString());
        QCOMPARE(QSize(written.width, written.height), QSize(3, 2));
        QCOMPARE(catcher.boxes.size(), 1);
        const QStringList lines = catcher.boxes.front().text.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QString::fromUtf8("Nie udało się zapisać zdjęć: 2 z 3.")),
                 qPrintable(lines[0]));
        for (const QString& later : {Path("in/b/IMG.png"), Path("in/a/IMG.gif")}) {
            const QString line = lines[later == Path("in/b/IMG.png") ? 1 : 2];
            QVERIFY2(line.startsWith(later + ": "), qPrintable(line));
            // Each line ends with the path of the photo that wrote the shared name.
            QVERIFY2(line.endsWith(": " + Path("in/a/IMG.png")), qPrintable(line));
        }
        VerifyRestored();
    }

    // An affix with a '/' would put the new files elsewhere: every photo fails, nothing is written outside
    // the output folder.
    void batchWritesNothingOutsideTheOutputFolder() {
        QVERIFY(QDir(dir->path()).mkdir("out"));
        WritePhoto(Path("a.png"));
        AddEntry(Path("a.png"), 4, 2, 2, 1);
        form->Edit5->setText(Path("out") + "/");
        form->Edit6->setText("../");
        // Affix "../" placed at the start of the name.
        form->RadioGroup2->SetItemIndex(1); // at the start: "out/../a.jpg"
        BoxCatcher catcher;
        form->BitBtn6Click();

        // Nothing appears next to out, where "out/../" would point.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"a.png", "out"}));
        QVERIFY(QDir(Path("out")).isEmpty());
        QCOMPARE(catcher.boxes.size(), 1);
        // The reason shown is the Polish text for kOutsideOutputFolderReason, after the entry's
        // path.
        QVERIFY2(catcher.boxes.front().text.contains(
                     Path("a.png") + ": " +
                     QString::fromStdString(zorvanta::Polish(zorvanta::kOutsideOutputFolderReason))),
                 qPrintable(catcher.boxes.front().text));
        VerifyRestored();
    }

    // An empty affix stops the batch before any entry with one information box.
    void batchRefusesAnEmptyAffix() {
        WritePhoto(Path("a.png"));
        AddEntry(Path("a.png"), 4, 2, 2, 1);
        form->Edit6->clear();
        BoxCatcher catcher;
        form->BitBtn6Click();

        QCOMPARE(catcher.boxes.size(), 1);
        const BoxCatcher::Box& box = catcher.boxes.front();
        QCOMPARE(box.title, QString::fromUtf8("Informacja"));
        QCOMPARE(box.text, QString::fromUtf8("Brak ustawionego dopisu do nazw nowych plików"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.parent, form.get());
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"a.png"});
        VerifyRestored();

        // Only emptiness is refused: an affix of spaces is used as typed.
        form->Edit6->setText("  ");
        form->BitBtn6Click();
        QVERIFY(QFile::exists(Path("a  .jpg")));
    }

    // format is the ComboBox1 index (JPG, BMP, PNG, GIF); position is the RadioGroup2 index (0
    // puts the affix at the end, 1 at the start). magic is the leading bytes each format's files
    // begin with.
    void batchWritesEachFormat_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("JPG") << 0 << 0 << "Beach_n.jpg" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("BMP") << 1 << 0 << "Beach_n.bmp" << QByteArray("BM");
        QTest::newRow("PNG") << 2 << 0 << "Beach_n.png" << QByteArray("\x89PNG");
        QTest::newRow("GIF") << 3 << 0 << "Beach_n.gif" << QByteArray("GIF8");
        QTest::newRow("PNG, affix at the start") << 2 << 1 << "_nBeach.png" << QByteArray("\x89PNG");
    }
    void batchWritesEachFormat() {
        QFETCH(int, format);
        QFETCH(int, position);
        QFETCH(QString, output);
        QFETCH(QByteArray, magic);
        QVERIFY(QDir(dir->path()).mkdir("in"));
        QVERIFY(QDir(dir->path()).mkdir("out"));
        // The upper-case extension ".PNG" is dropped; the output takes the chosen format's
        // lower-case extension.
        WritePhoto(Path("in/Beach.PNG"), 8, 4);
        AddEntry(Path("in/Beach.PNG"), 8, 4, 4, 2);
        form->Edit5->setText(Path("out") + "/");
        form->ComboBox1->setCurrentIndex(format);
        form->RadioGroup2->SetItemIndex(position);
        BoxCatcher catcher;
        form->BitBtn6Click();

        QVERIFY(catcher.boxes.isEmpty());
        QCOMPARE(QDir(Path("out")).entryList(QDir::Files), QStringList{output});
        QVERIFY(ReadAll(Path("out/" + output)).startsWith(magic));
        const zorvanta::ImageHeader header = zorvanta::ReadImageHeader(Path("out/" + output).toStdString());
        // The new size 4 x 2 comes from the record, whatever the format.
        QCOMPARE(QSize(header.width, header.height), QSize(4, 2));
    }

    void batchWritesJpegWithTheChosenQuality() {
        WritePhoto(Path("a.png"), 64, 48);
        // A 64 x 48 photo at unchanged size, large enough for quality to change the file size.
        AddEntry(Path("a.png"), 64, 48, 64, 48);
        qint64 sizes[2];
        for (int i = 0; i < 2; ++i) {
            // Quality 1 on the first pass, 100 on the second, which overwrites a_n.jpg.
            form->UpDown4->setValue(i == 0 ? 1 : 100);
            BoxCatcher catcher;
            form->BitBtn6Click();
            sizes[i] = QFileInfo(Path("a_n.jpg")).size();
        }
        // The higher quality must give a larger, non-empty file.
        QVERIFY2(0 < sizes[0] && sizes[0] < sizes[1],
                 qPrintable(QString("%1 %2").arg(sizes[0]).arg(sizes[1])));
    }

    void renderToSaveWritesOneEntry() {
        WritePhoto(Path("a.png"));
        WritePhoto(Path("b.png"));
        AddEntry(Path("a.png"), 4, 2, 2, 1);
        // The second entry's source a_n.png is where entry 0's PNG output would go.
        AddEntry(Path("a_n.png"), 4, 2, 2, 1); // a source in the list that entry 0's output would hit
        form->ComboBox1->setCurrentIndex(2);
        // a_n.png holds a copy of b.png, so any write by entry 0 would change its bytes.
        QFile::copy(Path("b.png"), Path("a_n.png"));
        const QByteArray before = ReadAll(Path("a_n.png"));
        // Format index 2 is PNG: entry 0's output would replace a listed source, and the file
        // stays as it was.
        form->RenderPhoto(0, true);
        QCOMPARE(ReadAll(Path("a_n.png")), before);

        // JPG output a_n.jpg hits no listed source and is written.
        form->ComboBox1->setCurrentIndex(0);
        const QPixmap previewBefore = form->Image1->Picture();
        form->RenderPhoto(0, true);
        QVERIFY(QFile::exists(Path("a_n.jpg")));
        // Rendering to save leaves the pane's picture untouched.
        QCOMPARE(form->Image1->Picture().cacheKey(), previewBefore.cacheKey()); // the pane is left alone
        VerifyRestored();
    }
};

// QTEST_MAIN builds the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ImagingWindowTest)
#include "ImagingWindowTest.moc"
