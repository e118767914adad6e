#include "app/FolderChooser.h"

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
        // path field) with its file-name row hidden. The hidden field still follows the picked folder,
        // which is what the dialog returns.
        dialog->setOption(QFileDialog::ReadOnly, true);
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        for (const char* name : {"fileNameEdit", "fileNameLabel"}) {
            if (QWidget* row = dialog->findChild<QWidget*>(QString::fromLatin1(name)))
                row->hide();
        }
    }
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog->setDirectory(startFolder);
    return dialog;
}
