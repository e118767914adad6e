#include "app/FolderChooser.h"

#include <QFileDialog>
#include <QFileInfo>

std::unique_ptr<QFileDialog> MakeFolderChooser(QWidget* parent, const QString& startFolder,
                                               FolderChooserUse use) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8("Wybierz katalog"));
    dialog->setObjectName(QStringLiteral("FolderChooser"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::ReadOnly, use == FolderChooserUse::AddPhotos);
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog->setDirectory(startFolder);
    return dialog;
}
