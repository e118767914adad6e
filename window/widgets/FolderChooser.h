#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

// What a folder is chosen for. Photos are only read from the folder, so that chooser has no button that
// makes a new folder and no field for a typed path (a folder is picked in its view); an output folder may
// be a new one, typed by name.
enum class FolderChooserUse { AddPhotos, OutputFolder };

// The modal folder chooser: caption "Wybierz katalog", folders only; for the output folder an edit box for
// a typed name (a name that does not exist keeps the chooser open with a message). It opens at startFolder
// when that names an existing folder, otherwise where the dialog opens by itself.
std::unique_ptr<QFileDialog> MakeFolderChooser(QWidget* parent, const QString& startFolder,
                                               FolderChooserUse use);
