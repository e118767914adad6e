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

// The folder an accepted chooser names, as a folder text (ending with '/') that keeps the folder's bytes:
// a name that is not valid UTF-8 (a Latin-2 name from an old card), which a dialog hands back with
// replacement characters, is matched to the folder it shows (ChosenPathText). Empty when nothing was chosen.
QString ChosenFolder(const QFileDialog& chooser);
