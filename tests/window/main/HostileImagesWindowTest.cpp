// The fixture set of broken, hostile and unusual photos through the main window: added by a drop of their
// folder, previewed one by one with a click on the list, and written by the batch in every format. Every
// event goes through the application object, so an exception that escapes a handler would show its error
// box, and the box catcher would see it.
#include "imaging/OutputNaming.h"
#include "imaging/PhotoJob.h"
#include "photolist/PhotoRecord.h"
#include "photolist/PhotoSources.h"
#include "tests/fixtures/FixtureSet.h"
#include "tests/reliability/ReliabilityHelpers.h"
#include "window/main/TForm1.h"
#include "window/main/WindowSettingsWindow.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/PreviewImage.h"
#include "window/widgets/QtPathText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace zorvanta;
using namespace zorvanta::testing;

namespace {

// No step may hang: past its bound the test ends at once, naming the step (a blocked event loop can't
// be interrupted from inside).
class StepBound {
public:
    // The watcher thread starts along with the object and waits on ended_ for up to limit. Unless
    // the destructor sets done_ first, it prints the step and aborts the whole process.
    explicit StepBound(std::string step, std::chrono::seconds limit = std::chrono::seconds(30))
        : step_(std::move(step)), watch_([this, limit] {
              std::unique_lock lock(mutex_);
              // The predicate covers spurious wakeups and a notify that comes before the wait
              // begins; wait_for returns false only when the limit passes with done_ still false.
              if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "FAIL: %s did not finish within %lld s\n", step_.c_str(),
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    // done_ is set under the lock before notifying, so the watcher cannot miss it, and join makes
    // sure the thread never outlives the members it reads.
    ~StepBound() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        watch_.join();
    }
    StepBound(const StepBound&) = delete;
    StepBound& operator=(const StepBound&) = delete;

private:
    std::string step_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_; // last: starts once the rest is ready
};

// Closes every modal window as soon as it shows, keeping what it showed.
class BoxCatcher : public QObject {
public:
    // kind holds the QMessageBox class name or the modal window's own class name; text and icon
    // stay empty for any modal that is not a message box.
    struct Box {
        QString kind, title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    QList<Box> boxes;
    // Armed at construction, so a catcher must exist before the step that may show a box; it acts
    // only while an event loop, including a modal one, runs zero timers.
    BoxCatcher() { Arm(); }

private:
    void Arm() {
        // The timer is tied to this object, so re-arming stops when the catcher is destroyed; each
        // turn checks once and then schedules the next turn.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes.append({"QMessageBox", box->windowTitle(), box->text(), box->icon()});
                    box->button(QMessageBox::Ok)->click();
                } else {
                    boxes.append({modal->metaObject()->className(), modal->windowTitle(), {}, {}});
                    modal->close();
                }
            }
            Arm();
        });
    }
};

// A failure message built from kind, quoted title and text for each box, joined by " | "; it is
// empty when no box was caught.
QString Describe(const QList<BoxCatcher::Box>& boxes) {
    QStringList parts;
    for (const BoxCatcher::Box& box : boxes)
        parts << box.kind + " \"" + box.title + "\": " + box.text;
    return parts.join(" | ");
}

// The bytes of a regular file (a named pipe is never opened: that would wait for a writer). Paths and
// names go by their bytes, so that a name that is not UTF-8 counts too.
QByteArray ReadAll(const QString& path) {
    const std::string bytes = PathBytes(path);
    // A missing path, a folder or any other non-regular file gives an empty array, the same as an
    // empty file does.
    if (!std::filesystem::is_regular_file(bytes))
        return {};
    std::ifstream in(bytes, std::ios::binary);
    return QByteArray::fromStdString({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// Sorted by QString order, the same order as the keys of sourceBytes, so the two lists compare
// entry by entry; a missing folder makes directory_iterator throw.
QStringList NamesIn(const QString& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(PathBytes(folder)))
        names << PathText(entry.path().filename().string());
    names.sort();
    return names;
}

// The largest channel difference of two opaque colours (alpha left out: a preview carries none).
int OpaqueDistance(std::uint32_t a, std::uint32_t b) {
    // Setting alpha to 0xFF in both gives 0 for 0x00RRGGBB against 0xFFRRGGBB, so only the colour
    // channels count.
    return Distance(a | 0xFF000000u, b | 0xFF000000u);
}

} // namespace

// The fixtures are made once for the whole run. Each test slot gets a fresh main window, and each
// checks that the fixture folder is left byte for byte as it was made.
class HostileImagesWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString sources; // the fixture folder, without a closing '/'
    std::vector<Fixture> fixtures;
    std::map<QString, QByteArray> sourceBytes; // every file of the fixture folder as it was made
    // Rebuilt by init and destroyed by cleanup, so no list or setting carries over from one test
    // to the next.
    std::unique_ptr<TForm1> form;

    std::string SourcePath(const Fixture& f) const { return sources.toStdString() + "/" + f.name; }

    // The fixtures the list takes, in the folder walk's order (byte order of the names).
    std::vector<Fixture> Listed() const {
        // A fixture is listed only when its header reads and its extension is accepted; the sort
        // matches the list's row order, so rows pair with fixtures by index.
        std::vector<Fixture> listed;
        for (const Fixture& f : fixtures)
            if (f.headerReads && HasAcceptedExtension(f.name))
                listed.push_back(f);
        std::sort(listed.begin(), listed.end(),
                  [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
        return listed;
    }

    // Drops the fixture folder on the window, as the desktop delivers a drop.
    QList<BoxCatcher::Box> DropFixtureFolder() {
        // The catcher is made first, so it is armed while the drop is handled, and the bound is
        // destroyed before it when the function returns.
        BoxCatcher catcher;
        const StepBound bound("adding the fixture folder");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(sources)});
        // Both events go through sendEvent, so the window has handled each one before the call
        // returns; the enter event comes first, as in a desktop drag.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &drop);
        return catcher.boxes;
    }

    // Compares each file's bytes with those stored in initTestCase and names the first file that
    // differs.
    void VerifySourcesUntouched() {
        QStringList names;
        for (const auto& [name, bytes] : sourceBytes) {
            names << name;
            QVERIFY2(ReadAll(sources + "/" + name) == bytes, qPrintable(name));
        }
        QCOMPARE(NamesIn(sources), names); // nothing written beside them either
    }

private Q_SLOTS:
    void initTestCase() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        sources = dir->filePath("fixtures");
        QVERIFY(QDir().mkpath(sources));
        fixtures = MakeFixtureSet(sources.toStdString());
        QVERIFY(!fixtures.empty());
        // A readable photo under a name the list does not accept.
        QVERIFY(QFile::copy(sources + "/plain.bmp", sources + "/plain.txt"));
        for (const QString& name : NamesIn(sources))
            sourceBytes[name] = ReadAll(sources + "/" + name);
        // One entry per fixture plus plain.txt, so each fixture is a single file with a name of
        // its own.
        QCOMPARE(sourceBytes.size(), fixtures.size() + 1);
    }

    void init() {
        // Settings left by an earlier window are removed first, so each new window starts from its
        // defaults.
        QFile::remove(QString::fromStdString(WindowSettingsPath()));
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }
    // Deletes the fixtures and every output folder along with the temporary folder.
    void cleanupTestCase() { dir.reset(); }

    void addingListsExactlyTheReadablePhotos() {
        const QList<BoxCatcher::Box> boxes = DropFixtureFolder();
        QVERIFY2(boxes.isEmpty(), qPrintable(Describe(boxes)));

        const std::vector<Fixture> listed = Listed();
        QStringList expected, shown;
        for (const Fixture& f : listed)
            expected << QString::fromStdString(f.name);
        for (int row = 0; row < form->LListBox1->count(); ++row) {
            const std::string record = PathBytes(form->LListBox1->item(row)->text());
            // The path comes back from the record whole, '<' and '>' included.
            const std::string path = PathFromRecord(record);
            shown << QString::fromStdString(FileNameOfPath(path));
            // Rows past the expected count are still named in shown, so an extra row fails the
            // comparison below instead of indexing past the end of listed.
            if (row >= static_cast<int>(listed.size()))
                continue;
            const Fixture& f = listed[row];
            QCOMPARE(path, SourcePath(f));
            PhotoRecordFields fields;
            QVERIFY2(ParsePhotoRecord(record, fields), record.c_str());
            QCOMPARE(fields.path, SourcePath(f));
            QCOMPARE(QSize(fields.width, fields.height), QSize(f.width, f.height));
            // Every listed photo, even one that cannot be rendered, gets a new size above zero.
            QVERIFY2(fields.newWidth > 0 && fields.newHeight > 0, record.c_str());
        }
        QCOMPARE(shown, expected);
        QCOMPARE(form->Edit5->text(), sources + "/");
        QVERIFY(form->BitBtn6->isEnabled());
        // Once the drop returns, no file is left pending and no override cursor remains.
        QVERIFY(form->PendingFiles.isEmpty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        VerifySourcesUntouched();
    }

    void previewShowsEachRenderablePhotoAndNothingForTheRest() {
        QVERIFY(DropFixtureFolder().isEmpty());
        const std::vector<Fixture> listed = Listed();
        QCOMPARE(form->LListBox1->count(), static_cast<int>(listed.size()));
        QVERIFY(!form->CheckBox1->isChecked());

        BoxCatcher catcher;
        for (int row = 0; row < form->LListBox1->count(); ++row) {
            const Fixture& f = listed[row];
            PhotoRecordFields fields;
            QVERIFY(ParsePhotoRecord(form->LListBox1->item(row)->text().toStdString(), fields));
            // A picture left from an earlier row must not survive a failed render.
            QPixmap stale(7, 5);
            stale.fill(Qt::red);
            form->Image1->SetPicture(stale);

            QListWidgetItem* item = form->LListBox1->item(row);
            form->LListBox1->scrollToItem(item);
            // The row is scrolled into view first, so the click lands on its centre in viewport
            // coordinates.
            const QPoint at = form->LListBox1->visualItemRect(item).center();
            {
                const StepBound bound("previewing " + f.name);
                // Only the click is bounded; the checks that follow it run outside the limit.
                QTest::mouseClick(form->LListBox1->viewport(), Qt::LeftButton, {}, at);
            }
            QCOMPARE(form->LListBox1->ItemIndex(), row);
            const QImage shown = form->Image1->Picture().toImage();
            if (!f.renders) {
                QVERIFY2(shown.isNull(), f.name.c_str());
                continue;
            }
            // The preview takes its size from the row's record, not from the source file.
            QCOMPARE(shown.size(), QSize(fields.newWidth, fields.newHeight));
            const int w = shown.width(), h = shown.height();
            // Two samples on the centre column, at a quarter and at three quarters of the height,
            // are checked against the fixture's top and bottom colours; for a 120 by 80 preview
            // they are (60, 20) and (60, 60).
            for (const auto& [y, colour] : {std::pair{h / 4, f.top}, std::pair{h * 3 / 4, f.bottom}}) {
                if (AlphaOf(colour) != 255)
                    continue; // what a preview shows of transparency is the pane's business
                const std::uint32_t pixel = shown.pixel(w / 2, y);
                QVERIFY2(OpaqueDistance(pixel, colour) <= f.tolerance + 6,
                         qPrintable(QStringLiteral("%1 at y %2: %3 for %4")
                                        .arg(QString::fromStdString(f.name))
                                        .arg(y)
                                        .arg(pixel, 8, 16)
                                        .arg(colour, 8, 16)));
            }
        }
        // Clicking every row shows no box at all, whether or not the photo renders.
        QVERIFY2(catcher.boxes.isEmpty(), qPrintable(Describe(catcher.boxes)));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(form->isEnabled());
        VerifySourcesUntouched();
    }

    void batchInEveryFormat_data() {
        // The row value is both cast to OutputFormat and used as the combo box index, so the two
        // must list the formats in the same order.
        QTest::addColumn<int>("format");
        QTest::newRow("JPG") << 0;
        QTest::newRow("BMP") << 1;
        QTest::newRow("PNG") << 2;
        QTest::newRow("GIF") << 3;
    }
    void batchInEveryFormat() {
        QFETCH(int, format);
        const auto outputFormat = static_cast<OutputFormat>(format);
        QVERIFY(DropFixtureFolder().isEmpty());
        const std::vector<Fixture> listed = Listed();
        QCOMPARE(form->LListBox1->count(), static_cast<int>(listed.size()));

        // Each format gets its own output folder, so the name check at the end sees only this
        // run's files.
        const QString out = dir->filePath(QStringLiteral("out-%1").arg(format));
        QVERIFY(QDir().mkpath(out));
        form->Edit5->setText(out + "/");
        form->ComboBox1->setCurrentIndex(format);
        QVERIFY(form->BitBtn6->isEnabled());

        BoxCatcher catcher;
        {
            const StepBound bound("the batch in format " + std::to_string(format), std::chrono::seconds(60));
            // The checks below rely on the click returning only after the whole batch is done.
            QTest::mouseClick(form->BitBtn6, Qt::LeftButton);
        }
        QVERIFY(form->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // The one report box names exactly the photos that can't be rendered.
        QCOMPARE(catcher.boxes.size(), 1);
        const BoxCatcher::Box& box = catcher.boxes.front();
        QCOMPARE(box.kind, QStringLiteral("QMessageBox"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        std::set<std::string> broken;
        for (const Fixture& f : listed)
            if (!f.renders)
                broken.insert(SourcePath(f));
        // The first line starts with the count of broken photos and then the count of listed ones;
        // with 3 broken out of 20, the numbers are 3 and then 20.
        const QString head =
            QString::fromUtf8("Nie udało się zapisać zdjęć: %1 z %2.").arg(broken.size()).arg(listed.size());
        QVERIFY2(box.text.startsWith(head), qPrintable(box.text));
        std::set<std::string> named;
        // Empty lines are dropped, and each line after the first must start with a listed source
        // path followed by ": ", with a reason after it.
        const QStringList lines = box.text.split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1)) {
            const std::string text = line.toStdString();
            const auto match = std::find_if(listed.begin(), listed.end(), [&](const Fixture& f) {
                // rfind at position 0 is a prefix test, and the size check rejects a line with
                // nothing after the colon and space.
                return text.rfind(SourcePath(f) + ": ", 0) == 0 && text.size() > SourcePath(f).size() + 2;
            });
            QVERIFY2(match != listed.end(), text.c_str());
            named.insert(SourcePath(*match));
        }
        QCOMPARE(named, broken);
        // named is a set, so it is this count that rejects a photo reported twice.
        QCOMPARE(lines.size(), static_cast<int>(broken.size()) + 1);

        // Every renderable photo written at its new size; nothing else in the folder, no temporary file.
        QStringList expected;
        for (int row = 0; row < static_cast<int>(listed.size()); ++row) {
            const Fixture& f = listed[row];
            if (!f.renders)
                continue;
            PhotoRecordFields fields;
            QVERIFY(ParsePhotoRecord(form->LListBox1->item(row)->text().toStdString(), fields));
            // The output name is built as the batch builds it: suffix _n at the end, in the output
            // folder, for the chosen format.
            const std::string output = ComposeOutputPath(SourcePath(f), "_n", AffixPosition::AtEnd,
                                                         out.toStdString() + "/", outputFormat);
            expected << PathText(FileNameOfPath(output));
            const ImageHeader header = ReadImageHeader(output);
            QVERIFY2(header.status == Status::Ok, output.c_str());
            QCOMPARE(QSize(header.width, header.height), QSize(fields.newWidth, fields.newHeight));
            const RenderResult back = ReadBack(output);
            QVERIFY2(back.Ok(), output.c_str());
            // Formats that change colours get extra room: 8 for JPG, 6 for GIF and none otherwise,
            // so a JPG of a fixture with tolerance 2 may differ by 2 + 8 + 6 = 16.
            const int lossy = outputFormat == OutputFormat::Jpg   ? 8
                              : outputFormat == OutputFormat::Gif ? 6
                                                                  : 0;
            const int w = header.width, h = header.height;
            for (const auto& [y, colour] : {std::pair{h / 4, f.top}, std::pair{h * 3 / 4, f.bottom}}) {
                const std::uint32_t pixel = back.bitmap.At(w / 2, y);
                // The pixel is compared with AsWritten of the colour for this format, not with the
                // source colour itself.
                QVERIFY2(Distance(pixel, AsWritten(colour, outputFormat)) <= f.tolerance + lossy + 6,
                         qPrintable(QStringLiteral("%1 at y %2: %3 for %4")
                                        .arg(QString::fromStdString(output))
                                        .arg(y)
                                        .arg(pixel, 8, 16)
                                        .arg(AsWritten(colour, outputFormat), 8, 16)));
            }
        }
        expected.sort();
        // The sorted names must be exactly the expected outputs, so a leftover temporary file or
        // an output for a broken photo fails here.
        QCOMPARE(NamesIn(out), expected);
        VerifySourcesUntouched();
    }
};

// The application is built before the test object and outlives every window the tests create.
int main(int argc, char** argv) {
    ZorvantaApplication application(argc, argv);
    HostileImagesWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HostileImagesWindowTest.moc"
