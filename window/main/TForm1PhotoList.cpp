// The main window's handlers for gathering photos into the list and for the list's commands.
#include "window/main/TForm1.h"

#include "imaging/PhotoJob.h"
#include "photolist/ListEditing.h"
#include "photolist/PhotoRecord.h"
#include "photolist/PhotoSources.h"
#include "sizing/SizeRules.h"
#include "window/main/PhotoListView.h"
#include "window/widgets/BusyWindow.h"
#include "window/widgets/FolderChooser.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/QtPathText.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A busy adding run per window: a second add started from the message loop meanwhile is refused (the
// designed re-entry would add the same photos twice).
std::set<const TForm1*> addsRunning;

bool AddRunning(const TForm1* form) {
    return addsRunning.count(form) != 0;
}

class AddRun {
public:
    explicit AddRun(const TForm1* form) : form_(form) { addsRunning.insert(form); }
    ~AddRun() { addsRunning.erase(form_); }
    AddRun(const AddRun&) = delete;
    AddRun& operator=(const AddRun&) = delete;

private:
    const TForm1* form_;
};

// Steps of the message loop during a long add: the rows appear and input is handled, without every new
// row costing a repaint.
constexpr qint64 MessageLoopStepMs = 50;

} // namespace

bool TForm1::AddingPhotos() const {
    return AddRunning(this);
}

QString TForm1::ExtractTag(const QString& record, const QString& tag) const {
    return PathText(zorvanta::ExtractTag(PathBytes(record), tag.toStdString()));
}

void TForm1::BitBtn1Click() {
    if (AddRunning(this))
        return;
    std::unique_ptr<QFileDialog> dialog = MakeOpenDialog1();
    if (dialog->exec() != QDialog::Accepted)
        return;
    for (const QString& path : dialog->selectedFiles())
        PendingFiles << ChosenPathText(path);
    dialog.reset();
    AddPendingPhotos();
}

void TForm1::BitBtn8Click() {
    if (AddRunning(this))
        return;
    std::unique_ptr<QFileDialog> dialog = MakeFolderChooser(this, LastFolder, FolderChooserUse::AddPhotos);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString folder =
        PathText(zorvanta::FolderText(PathBytes(ChosenPathText(dialog->selectedFiles().first()))));
    dialog.reset();
    LastFolder = folder;
    ScanFolder(folder);
    AddPendingPhotos();
}

void TForm1::HandleDroppedFiles(const QStringList& paths) {
    if (AddRunning(this))
        return;
    std::vector<std::string> dropped;
    dropped.reserve(paths.size());
    for (const QString& path : paths)
        dropped.push_back(PathBytes(path));
    std::vector<std::string> queued;
    zorvanta::QueueDroppedPaths(dropped, queued);
    for (const std::string& path : queued)
        PendingFiles << PathText(path);
    AddPendingPhotos();
}

void TForm1::AddPathsAtStart(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // Queued, so that the window is up first. A quit queued by the update check ends the loop only after
    // every call queued with it has run: this add (perhaps a long walk) must then not start at all.
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            if (!terminateRequested_)
                HandleDroppedFiles(paths);
        },
        Qt::QueuedConnection);
}

void TForm1::ScanFolder(const QString& folder) {
    std::vector<std::string> found;
    zorvanta::ScanFolder(PathBytes(folder), found);
    PendingFiles.reserve(PendingFiles.size() + static_cast<qsizetype>(found.size()));
    for (const std::string& path : found)
        PendingFiles << PathText(path);
}

void TForm1::AddPendingPhotos() {
    if (AddRunning(this))
        return;
    const AddRun run(this);
    const BusyCursor hourglass;

    // New rows go in together at each step of the message loop (and at the end), so that a long add is
    // neither quadratic nor bound by repainting; between steps no input can see the list.
    QStringList newRows;
    auto appendNewRows = [&] {
        if (!newRows.isEmpty())
            LListBox1->addItems(newRows);
        newRows.clear();
    };
    QElapsedTimer sinceStep;
    sinceStep.start();
    for (qsizetype i = 0; i < PendingFiles.size(); ++i) {
        const std::string path = PathBytes(PendingFiles.at(i));
        if (!zorvanta::HasAcceptedExtension(path))
            continue;
        const zorvanta::ImageHeader header = zorvanta::ReadImageHeader(path);
        if (header.status != zorvanta::Status::Ok)
            continue; // not an image, or not readable: left out without a word
        // Read at the moment of use: a change made meanwhile counts for the photos that follow.
        zorvanta::ResizeValues values;
        values.targetWidth = TargetWidth;
        values.targetHeight = TargetHeight;
        values.widthPercent = WidthPercent;
        values.heightPercent = HeightPercent;
        values.percentMode = RadioButton2->isChecked();
        const zorvanta::NewSize size = zorvanta::NewSizeWhenAdded(
            static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height), values);
        newRows << PathText(
            zorvanta::ComposePhotoRecord(path, header.width, header.height, size.width, size.height));
        if (sinceStep.elapsed() >= MessageLoopStepMs) {
            appendNewRows();
            QCoreApplication::processEvents();
            sinceStep.restart();
        }
    }
    appendNewRows();
    PendingFiles.clear();

    if (LListBox1->count() == 0) {
        BitBtn6->setEnabled(false);
        return;
    }
    if (Edit5->text().isEmpty()) {
        const std::string first = PathBytes(LListBox1->item(0)->text());
        Edit5->setText(PathText(zorvanta::FolderOfPath(zorvanta::PathFromRecord(first))));
    }
    BitBtn6->setEnabled(true);
}

void TForm1::HeaderControl1SectionClick(int section) {
    if (section != 0)
        return;
    zorvanta::PhotoListModel list = LListBox1->ListState();
    if (list.items.empty())
        return;
    // The list control's alphabetical order: the user's locale, letter case left out. (Sort keys would be
    // quicker, but in the C locale they keep letter case.) Each text is converted once, not at every
    // comparison.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::unordered_map<std::string, QString> texts;
    texts.reserve(list.items.size());
    for (const std::string& text : list.items)
        texts.try_emplace(text, QString::fromStdString(text));
    zorvanta::SortPhotoList(list, [&](const std::string& a, const std::string& b) {
        return collator.compare(texts.at(a), texts.at(b)) < 0;
    });
    LListBox1->SetListState(list);
}

void TForm1::BitBtn2Click() {
    zorvanta::PhotoListModel list = LListBox1->ListState();
    if (zorvanta::RemoveSelected(list) > 0)
        LListBox1->SetListState(list);
    if (LListBox1->count() == 0)
        BitBtn6->setEnabled(false);
}

void TForm1::BitBtn3Click() {
    zorvanta::PhotoListModel list = LListBox1->ListState();
    if (zorvanta::MoveSelectedUp(list))
        LListBox1->SetListState(list);
}

void TForm1::BitBtn4Click() {
    zorvanta::PhotoListModel list = LListBox1->ListState();
    if (zorvanta::MoveSelectedDown(list))
        LListBox1->SetListState(list);
}

void TForm1::LListBox1Click() {
    const int index = LListBox1->ItemIndex();
    if (index < 0 || !Pokazujpodgld1->isChecked())
        return;
    const BusyWindow busy(this);
    RenderPhoto(index, false);
}
