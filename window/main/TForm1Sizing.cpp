// The settings panel of the resize tab and the output folder, and RecalculateSizes: the handlers read
// their controls, call the size rules and number conversions of sizing/, and write the controls back.
#include "window/main/TForm1Sizing.h"

#include "photolist/ListEditing.h"
#include "photolist/PhotoSources.h"
#include "photolist/Recalculation.h"
#include "sizing/NumberText.h"
#include "window/main/TForm1.h"
#include "window/widgets/BusyWindow.h"
#include "window/widgets/FolderChooser.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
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

} // namespace zorvanta

namespace {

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
    LListBox1Click(); // the same steps: the focused entry previewed when "Podgląd" is ticked
}

void TForm1::ComboBox1Change() {
    const bool jpeg = ComboBox1->currentIndex() == 0;
    Edit4->setEnabled(jpeg);
    UpDown4->setEnabled(jpeg);
    Label9->setEnabled(jpeg);
}

void TForm1::BitBtn5Click() {
    const std::unique_ptr<QFileDialog> chooser =
        MakeFolderChooser(this, Edit5->text(), FolderChooserUse::OutputFolder);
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
    const BusyWindow busy(this);
    zorvanta::PhotoListModel list = LListBox1->ListState();
    const bool hasCurrent = zorvanta::RecalculatePhotoList(list, CurrentResizeValues(*this));
    LListBox1->SetListState(list);
    if (hasCurrent && Pokazujpodgld1->isChecked())
        RenderPhoto(list.focused, false);
}
