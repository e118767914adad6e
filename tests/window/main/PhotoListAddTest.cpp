// Adding photos through the main window: the folder walk, the drop, the two dialogs, and the add step.
#include "imaging/OutputWriter.h"
#include "photolist/PhotoRecord.h"
#include "tests/imaging/ImagingFixtures.h"
#include "tests/window/main/MainWindowAtFirstStart.h"
#include "window/main/PhotoListView.h"
#include "window/main/TForm1.h"
#include "window/widgets/FolderChooser.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/QtPathText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using zorvanta::testing::MakeVipsImage;
using zorvanta::testing::Noise;
using zorvanta::testing::ReadBytes;
using zorvanta::testing::TempFolder;
using zorvanta::testing::WriteBytes;

namespace {

// A photo of the given size, written in the format that `format` names (".png", ".jpg", ".tif", ".gif") and
// then given the name under test, whatever its extension.
void WritePhoto(const std::string& path, int width, int height, const char* format) {
    const std::string written = path + ".fixture" + format;
    MakeVipsImage(width, height, Noise(width, height), false).write_to_file(written.c_str());
    fs::rename(written, path);
}

// A BMP through the program's own writer.
void WriteBmp(const std::string& path, int width, int height) {
    zorvanta::Bitmap bitmap;
    QCOMPARE(zorvanta::Bitmap::Create(width, height, bitmap), zorvanta::Status::Ok);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.At(x, y) = 0xFF204060u;
    QVERIFY(zorvanta::WriteBitmap(bitmap, path, zorvanta::OutputFormat::Bmp, 90).Ok());
}

// What the list shows: each entry's path (relative to root) and its four numbers.
QStringList Entries(const TForm1& form, const std::string& root) {
    QStringList entries;
    for (int row = 0; row < form.LListBox1->count(); ++row) {
        zorvanta::PhotoRecordFields fields;
        const std::string record = PathBytes(form.LListBox1->item(row)->text());
        if (!zorvanta::ParsePhotoRecord(record, fields)) {
            entries << QStringLiteral("unreadable: ") + QString::fromStdString(record);
            continue;
        }
        const std::string path =
            fields.path.rfind(root, 0) == 0 ? fields.path.substr(root.size()) : fields.path;
        entries << QStringLiteral("%1 %2x%3 %4x%5")
                       .arg(PathText(path))
                       .arg(fields.width)
                       .arg(fields.height)
                       .arg(fields.newWidth)
                       .arg(fields.newHeight);
    }
    return entries;
}

// Answers the next file dialog once it is shown: `answer` fills it in, then it is accepted; with no answer
// it is cancelled. A dialog is never left open; the watch gives up after five seconds without one.
void DriveNextFileDialog(std::function<void(QFileDialog*)> answer, QFileDialog** seen = nullptr,
                         int triesLeft = 500) {
    QTimer::singleShot(10, [answer = std::move(answer), seen, triesLeft] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                DriveNextFileDialog(answer, seen, triesLeft - 1);
            return;
        }
        if (seen)
            *seen = dialog;
        if (!answer)
            return dialog->reject();
        answer(dialog);
        // Only the typed names count, not what the view's completion has picked.
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                view->selectionModel()->clearSelection();
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's own button does
        if (dialog->isVisible())
            dialog->reject(); // refused by the dialog: the test's comparisons tell
    });
}

QLineEdit* FileNameEdit(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

} // namespace

class PhotoListAddTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempFolder> temp;
    std::string root; // the test's folder, with its '/'

    void MakePhoto(const std::string& name, int width, int height, const char* suffix = ".png") {
        fs::create_directories(fs::path(root + name).parent_path());
        WritePhoto(root + name, width, height, suffix);
    }
    void MakeText(const std::string& name, const std::string& text) {
        WriteBytes(root + name, std::vector<unsigned char>(text.begin(), text.end()));
    }

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void init() {
        temp = std::make_unique<TempFolder>();
        root = temp->Path().string() + "/";
        form = OpenMainWindowAtFirstStart();
        QVERIFY(form->isActiveWindow());
    }
    void cleanup() {
        form.reset();
        temp.reset();
    }

    void folderWalkAddsThePhotosInOrder() {
        MakePhoto(".hidden.png", 40, 30);
        MakePhoto("A.JPG", 40, 30, ".jpg");
        MakePhoto("b.jpe", 40, 30, ".jpg");
        MakePhoto("c", 40, 30, ".jpg");
        MakePhoto("d.", 40, 30, ".jpg");
        MakeText("e.jpg", "not a photo\n");
        MakePhoto("f.Jpeg", 30, 40, ".jpg");
        MakePhoto("g.png", 64, 48);
        const std::vector<unsigned char> whole = ReadBytes(root + "g.png");
        WriteBytes(root + "g.png", {whole.begin(), whole.begin() + whole.size() / 2}); // cut short
        MakePhoto("m/inner.TIF", 200, 50, ".tif");
        fs::create_directory_symlink("..", root + "m/up"); // a link cycle
        fs::create_directory_symlink(root + "m", root + "m/self");
        MakePhoto("n<1>.gif", 10, 10, ".gif");
        // A camera photo stored on its side: listed as it is seen.
        auto turned = MakeVipsImage(60, 20, Noise(60, 20), false);
        turned.set("orientation", 6);
        turned.jpegsave((root + "o.jpg").c_str());
        WriteBmp(root + "p.bmp", 50, 100);

        form->ScanFolder(QString::fromStdString(root));
        form->AddPendingPhotos();

        QCOMPARE(Entries(*form, root), (QStringList{
                                           ".hidden.png 40x30 100x75",
                                           "A.JPG 40x30 100x75",
                                           "f.Jpeg 30x40 75x100",
                                           "g.png 64x48 100x75", // the header is whole
                                           "m/inner.TIF 200x50 100x25",
                                           "n<1>.gif 10x10 100x100",
                                           "o.jpg 20x60 33x100",
                                           "p.bmp 50x100 50x100",
                                       }));
        QVERIFY(form->PendingFiles.isEmpty());
        QCOMPARE(form->Edit5->text(), QString::fromStdString(root));
        QVERIFY(form->BitBtn6->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // The same folder again, in percent mode, into a list whose output folder is set: the entries are
        // added a second time, and the output folder stays.
        form->Edit5->setText(QStringLiteral("/elsewhere/"));
        form->RadioButton2->setChecked(true);
        form->WidthPercent = 50.0;
        form->HeightPercent = 25.0;
        form->PendingFiles << QString::fromStdString(root + "A.JPG")
                           << QString::fromStdString(root + "A.JPG");
        form->AddPendingPhotos();
        QCOMPARE(Entries(*form, root).mid(8), (QStringList{"A.JPG 40x30 20x7", "A.JPG 40x30 20x7"}));
        QCOMPARE(form->Edit5->text(), QStringLiteral("/elsewhere/"));
    }

    void nothingToAdd() {
        MakeText("a.jpg", "text");
        MakeText("b.txt", "text");
        form->ScanFolder(QString::fromStdString(root));
        form->ScanFolder(QString::fromStdString(root + "missing/"));
        form->BitBtn6->setEnabled(true);
        form->AddPendingPhotos();
        QCOMPARE(form->LListBox1->count(), 0);
        QVERIFY(!form->BitBtn6->isEnabled());
        QVERIFY(form->Edit5->text().isEmpty());
        QVERIFY(form->PendingFiles.isEmpty());
    }

    void dropOfTwoFilesAndAFolder() {
        MakePhoto("z.png", 40, 30);
        MakePhoto("y.png", 30, 40);
        MakePhoto("dir/b.png", 10, 20);
        MakePhoto("dir/a.png", 20, 10);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(root + "z.png")),
                      QUrl::fromLocalFile(QString::fromStdString(root + "y.png")),
                      QUrl::fromLocalFile(QString::fromStdString(root + "dir"))});
        // As the desktop delivers a drop: the drag enters the window, then the files are dropped.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(Entries(*form, root), (QStringList{"z.png 40x30 100x75", "y.png 30x40 75x100",
                                                    "dir/a.png 20x10 100x50", "dir/b.png 10x20 50x100"}));
        QCOMPARE(form->Edit5->text(), QString::fromStdString(root));
    }

    void aSecondAddWhileOneRunsIsRefused() {
        // Enough photos that the add lets the message loop run several times.
        MakePhoto("many/0000.png", 8, 8);
        const int count = 1500;
        for (int i = 1; i < count; ++i)
            fs::create_hard_link(root + "many/0000.png",
                                 root + "many/" + QString::number(i).rightJustified(4, '0').toStdString() +
                                     ".png");
        MakePhoto("extra.png", 8, 8);
        bool triedDuringAdd = false;
        QTimer probe;
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!QApplication::overrideCursor())
                return;
            triedDuringAdd = true;
            probe.stop();
            form->HandleDroppedFiles({QString::fromStdString(root + "extra.png")});
            form->AddPendingPhotos();
        });
        probe.start();
        form->ScanFolder(QString::fromStdString(root + "many/"));
        form->AddPendingPhotos();
        probe.stop();
        QVERIFY(triedDuringAdd);
        QCOMPARE(form->LListBox1->count(), count);
        QVERIFY(form->PendingFiles.isEmpty());
    }

    void openDialogAddsTheChosenFiles() {
        MakePhoto("a.png", 40, 30);
        MakePhoto("b.jpe", 40, 30, ".jpg");
        MakePhoto("c.png", 30, 40);
        QFileDialog* seen = nullptr;
        QStringList filters;
        DriveNextFileDialog(
            [&](QFileDialog* dialog) {
                filters = dialog->nameFilters();
                dialog->setDirectory(QString::fromStdString(root));
                FileNameEdit(dialog)->setText(QStringLiteral("\"a.png\" \"b.jpe\" \"c.png\""));
            },
            &seen);
        form->BitBtn1Click();
        QVERIFY(seen);
        QCOMPARE(filters, TForm1::OpenDialog1Filters());
        QCOMPARE(Entries(*form, root), (QStringList{"a.png 40x30 100x75", "c.png 30x40 75x100"}));

        // Cancelled: nothing changes.
        DriveNextFileDialog(nullptr);
        form->BitBtn1Click();
        QCOMPARE(form->LListBox1->count(), 2);
    }

    void folderChooserWalksTheChosenFolder() {
        MakePhoto("sub/a.png", 40, 30);
        MakePhoto("sub/deeper/b.png", 30, 40);
        form->LastFolder = QString::fromStdString(root);
        QString startFolder;
        QString title;
        DriveNextFileDialog([&](QFileDialog* dialog) {
            startFolder = dialog->directory().absolutePath();
            title = dialog->windowTitle();
            dialog->setDirectory(QString::fromStdString(root + "sub"));
            FileNameEdit(dialog)->clear();
        });
        form->BitBtn8Click();
        QCOMPARE(startFolder + "/", QString::fromStdString(root));
        QCOMPARE(title, QString::fromUtf8("Wybierz katalog"));
        QCOMPARE(form->LastFolder, QString::fromStdString(root + "sub/"));
        QCOMPARE(Entries(*form, root),
                 (QStringList{"sub/a.png 40x30 100x75", "sub/deeper/b.png 30x40 75x100"}));

        // Cancelled: LastFolder and the list stay.
        DriveNextFileDialog(nullptr);
        form->BitBtn8Click();
        QCOMPARE(form->LastFolder, QString::fromStdString(root + "sub/"));
        QCOMPARE(form->LListBox1->count(), 2);

        // The chooser opens at LastFolder only when that names a folder.
        auto chooser =
            MakeFolderChooser(form.get(), QString::fromStdString(root + "sub"), FolderChooserUse::AddPhotos);
        QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(chooser->testOption(QFileDialog::ReadOnly)); // photos are only read: no new folder
        QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
        QCOMPARE(chooser->directory().absolutePath(), QString::fromStdString(root + "sub"));
        // No field for a typed path: the folder is picked in the view, and the pick is what it returns.
        for (QLineEdit* field : chooser->findChildren<QLineEdit*>())
            QVERIFY2(!field->isVisibleTo(chooser.get()), qPrintable(field->objectName()));
        auto* files = chooser->findChild<QFileSystemModel*>();
        auto* view = chooser->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(files && view);
        const QString deeper = QString::fromStdString(root + "sub/deeper");
        view->selectionModel()->setCurrentIndex(files->index(deeper), QItemSelectionModel::ClearAndSelect);
        static_cast<QDialog*>(chooser.get())->accept();
        QCOMPARE(chooser->result(), int(QDialog::Accepted));
        QCOMPARE(chooser->selectedFiles(), QStringList{deeper});
        chooser = MakeFolderChooser(form.get(), QString::fromStdString(root + "missing/"),
                                    FolderChooserUse::AddPhotos);
        QVERIFY(chooser->directory().absolutePath() != QString::fromStdString(root + "missing"));
    }

    void namesThatAreNotUtf8ReachTheListWhole() {
        // Latin-2 bytes, as an old camera card names its files: "kartą" and "ąć".
        const std::string folder = "kart\xB1/";
        MakePhoto(folder + "\xB1\xE6.png", 40, 30);
        MakePhoto(folder + "b.png", 30, 40);
        MakePhoto(folder + "sub/\xB1.jpg", 20, 10, ".jpg");

        // The walk of a chosen folder, a drop of one file, and a file as the open dialog gives it back:
        // as text with replacement characters in place of the bytes.
        form->ScanFolder(PathText(root + folder + "sub/"));
        form->AddPendingPhotos();
        QMimeData data;
        data.setUrls({QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(root + folder + "\xB1\xE6.png").toPercentEncoding("/"))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &drop);
        const QString shownByDialog = QString::fromStdString(root + folder + "b.png");
        QVERIFY(shownByDialog.contains(QChar(0xFFFD)));
        form->PendingFiles << ChosenPathText(shownByDialog);
        form->AddPendingPhotos();

        QCOMPARE(Entries(*form, root), (QStringList{
                                           PathText(folder + "sub/\xB1.jpg 20x10 100x50"),
                                           PathText(folder + "\xB1\xE6.png 40x30 100x75"),
                                           PathText(folder + "b.png 30x40 75x100"),
                                       }));
        QCOMPARE(PathBytes(form->Edit5->text()), root + folder + "sub/");
        // A name the dialog shows for two files can't be told apart: it stays as shown.
        MakePhoto(folder + "\xB2\xE6.png", 40, 30);
        const QString ambiguous = QString::fromStdString(root + folder + "\xB1\xE6.png");
        QCOMPARE(ChosenPathText(ambiguous), ambiguous);
    }
};

QTEST_MAIN(PhotoListAddTest)
#include "PhotoListAddTest.moc"
