// The settings panel of the resize tab and the output folder, and RecalculateSizes: the handlers read
// their controls, call the size rules and number conversions of sizing/, and write the controls back.
#include "sizing/SizingHandlers.h"

#include "app/ListBox.h"
#include "app/RadioGroup.h"
#include "app/TForm1.h"
#include "photolist/ListEditing.h"
#include "photolist/PhotoSources.h"
#include "sizing/NumberText.h"
#include "sizing/Recalculation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace zorvanta {

char PercentFieldDecimalSeparator() {
    if (DecimalSeparatorOverride)
        return *DecimalSeparatorOverride;
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.front().unicode() > 32 && point.front().unicode() < 128)
        return static_cast<char>(point.front().unicode());
    return '.';
}

std::unique_ptr<QFileDialog> MakeFolderChooser(QWidget* parent, const QString& startFolder) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8("Wybierz katalog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog->setDirectory(startFolder);
    return dialog;
}

} // namespace zorvanta

namespace {

// The hourglass and a disabled window while the list is recalculated or the preview rendered. Disabling
// the window takes the input focus from its control; the focus is given back afterwards, so that a field
// confirmed with Enter still holds it and leaving it later confirms it again. A window already disabled
// (a nested call) is left disabled.
class BusyWindow {
public:
    explicit BusyWindow(QWidget& window)
        : window_(window), focus_(window.focusWidget()), wasEnabled_(window.isEnabled()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        window_.setEnabled(false);
    }
    ~BusyWindow() {
        if (wasEnabled_) {
            window_.setEnabled(true);
            if (focus_ && focus_->isEnabled() && !window_.focusWidget())
                focus_->setFocus(Qt::OtherFocusReason);
        }
        QApplication::restoreOverrideCursor();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QWidget& window_;
    QPointer<QWidget> focus_;
    bool wasEnabled_;
};

// The list widget as a PhotoListModel (texts, selection marks, focused and first visible row) and back.
// Read and written in one pass each: a long list is not redrawn or signalled entry by entry.
zorvanta::PhotoListModel ReadPhotoList(const QListWidget& list) {
    zorvanta::PhotoListModel model;
    const int count = list.count();
    model.items.reserve(count);
    for (int row = 0; row < count; ++row)
        model.items.push_back(list.item(row)->text().toStdString());
    model.selected.assign(count, false);
    for (const QItemSelectionRange& range : list.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            model.selected[row] = true;
    }
    model.focused = list.currentRow();
    model.top = std::max(0, list.indexAt(QPoint(0, 0)).row());
    return model;
}

void WritePhotoList(QListWidget& list, const zorvanta::PhotoListModel& model) {
    QAbstractItemModel* items = list.model();
    const int count = std::min(list.count(), static_cast<int>(model.items.size()));
    if (count > 0) {
        list.setUpdatesEnabled(false);
        {
            const QSignalBlocker quiet(items);
            for (int row = 0; row < count; ++row)
                list.item(row)->setText(QString::fromStdString(model.items[row]));
        }
        // One notice for the whole list in place of one per entry.
        Q_EMIT items->dataChanged(items->index(0, 0), items->index(count - 1, 0), {Qt::DisplayRole});
        list.setUpdatesEnabled(true);
    }
    QItemSelection selection;
    for (int row = 0; row < count;) {
        if (!model.selected[row]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && model.selected[row])
            ++row;
        selection.select(items->index(first, 0), items->index(row - 1, 0));
    }
    QItemSelectionModel* marks = list.selectionModel();
    const QModelIndex current =
        model.focused >= 0 && model.focused < count ? items->index(model.focused, 0) : QModelIndex();
    marks->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    marks->select(selection, QItemSelectionModel::ClearAndSelect);
}

zorvanta::ResizeValues CurrentResizeValues(const TForm1& form) {
    zorvanta::ResizeValues values;
    values.targetWidth = form.TargetWidth;
    values.targetHeight = form.TargetHeight;
    values.widthPercent = form.WidthPercent;
    values.heightPercent = form.HeightPercent;
    values.percentMode = !form.RadioButton1->isChecked();
    values.keepProportions = form.CheckBox3->isChecked();
    return values;
}

// A pixel field confirmed (Enter or leaving it): the value or the previous one back, its text written back.
void ConfirmPixel(QLineEdit& field, std::int32_t& value) {
    const zorvanta::PixelFieldResult result = zorvanta::ConfirmPixelField(field.text().toStdString(), value);
    value = result.value;
    field.setText(QString::fromStdString(result.text));
}

// A percent field confirmed; with keep-proportions the other field takes its text and percentage.
void ConfirmPercent(const TForm1& form, QLineEdit& field, double& value, QLineEdit& otherField,
                    double& otherValue) {
    const zorvanta::PercentFieldResult result =
        zorvanta::ConfirmPercentField(field.text().toStdString(), value,
                                      zorvanta::PercentFieldDecimalSeparator(), form.CheckBox3->isChecked());
    value = result.value;
    field.setText(QString::fromStdString(result.text));
    if (result.copyToOther) {
        otherField.setText(field.text());
        otherValue = value;
    }
}

bool IsEnter(QChar key) {
    return key == QChar(u'\r');
}

} // namespace

void TForm1::RadioButton1Click() {
    const bool givenDimensions = RadioButton1->isChecked();
    Label1->setEnabled(givenDimensions);
    Label2->setEnabled(givenDimensions);
    Edit1->setEnabled(givenDimensions);
    Edit2->setEnabled(givenDimensions);
    Edit3->setEnabled(!givenDimensions);
    Edit7->setEnabled(!givenDimensions);
    RecalculateSizes();
}

// The leave handlers go on only while the window is enabled: a focus lost because the window was disabled
// for a recalculation or a preview is not the user leaving the field.
void TForm1::Edit1KeyPress(QChar& Key) {
    if (!IsEnter(Key))
        return;
    ConfirmPixel(*Edit1, TargetWidth);
    RecalculateSizes();
}

void TForm1::Edit1Exit() {
    if (!isEnabled())
        return;
    ConfirmPixel(*Edit1, TargetWidth);
    RecalculateSizes();
}

void TForm1::Edit2KeyPress(QChar& Key) {
    if (!IsEnter(Key))
        return;
    ConfirmPixel(*Edit2, TargetHeight);
    RecalculateSizes();
}

void TForm1::Edit2Exit() {
    if (!isEnabled())
        return;
    ConfirmPixel(*Edit2, TargetHeight);
    RecalculateSizes();
}

void TForm1::Edit3KeyPress(QChar& Key) {
    if (!IsEnter(Key))
        return;
    ConfirmPercent(*this, *Edit3, WidthPercent, *Edit7, HeightPercent);
    RecalculateSizes();
}

void TForm1::Edit3Exit() {
    if (!isEnabled())
        return;
    ConfirmPercent(*this, *Edit3, WidthPercent, *Edit7, HeightPercent);
    RecalculateSizes();
}

void TForm1::Edit7KeyPress(QChar& Key) {
    if (!IsEnter(Key))
        return;
    ConfirmPercent(*this, *Edit7, HeightPercent, *Edit3, WidthPercent);
    RecalculateSizes();
}

void TForm1::Edit7Exit() {
    if (!isEnabled())
        return;
    ConfirmPercent(*this, *Edit7, HeightPercent, *Edit3, WidthPercent);
    RecalculateSizes();
}

void TForm1::CheckBox3Click() {
    std::string heightText = Edit7->text().toStdString();
    if (zorvanta::CouplePercentFields(Edit3->text().toStdString(), heightText, WidthPercent, HeightPercent))
        Edit7->setText(QString::fromStdString(heightText));
    RecalculateSizes();
}

void TForm1::CheckBox1Click() {
    LListBox1Click();
}

void TForm1::RadioGroup1Click() {
    if (LListBox1->currentRow() < 0 || !Pokazujpodgld1->isChecked())
        return;
    const BusyWindow busy(*this);
    RenderPhoto(LListBox1->currentRow(), false);
}

void TForm1::ComboBox1Change() {
    const bool jpeg = ComboBox1->currentIndex() == 0;
    Edit4->setEnabled(jpeg);
    UpDown4->setEnabled(jpeg);
    Label9->setEnabled(jpeg);
}

void TForm1::BitBtn5Click() {
    const std::unique_ptr<QFileDialog> chooser = zorvanta::MakeFolderChooser(this, Edit5->text());
    if (chooser->exec() != QDialog::Accepted)
        return;
    const QString chosen = chooser->selectedFiles().value(0);
    if (chosen.isEmpty())
        return;
    const QString folder = QString::fromStdString(zorvanta::FolderText(chosen.toStdString()));
    LastFolder = folder;
    Edit5->setText(folder);
}

void TForm1::RecalculateSizes() {
    const BusyWindow busy(*this);
    zorvanta::PhotoListModel list = ReadPhotoList(*LListBox1);
    const bool hasCurrent = zorvanta::RecalculatePhotoList(list, CurrentResizeValues(*this));
    WritePhotoList(*LListBox1, list);
    if (hasCurrent && Pokazujpodgld1->isChecked())
        RenderPhoto(list.focused, false);
}
