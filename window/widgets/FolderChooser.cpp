#include "window/widgets/FolderChooser.h"

#include "window/widgets/FileDialogFit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

std::unique_ptr<QFileDialog> MakeFolderChooser(QWidget* parent, const QString& startFolder,
                                               FolderChooserUse use) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8("Wybierz katalog"));
    dialog->setObjectName(QStringLiteral("FolderChooser"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    if (use == FolderChooserUse::AddPhotos) {
        // A folder is picked in the view only: Qt's own dialog (a desktop's native one brings its own
        // path field) with its file-name row hidden. The hidden field holds the folder picked in the view,
        // which is what the dialog returns (the dialog itself fills only a field that is shown).
        dialog->setOption(QFileDialog::ReadOnly, true);
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
            label->hide();
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            field->hide();
            QObject::connect(dialog.get(), &QFileDialog::currentChanged, field,
                             [field](const QString& folder) { field->setText(folder); });
        }
    }
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog->setDirectory(startFolder);
    FitFileDialogTexts(*dialog);
    return dialog;
}
