#pragma once

// Pieces of the photo list's window side that the main window's construction and the tests reach; the
// handlers themselves are members of TForm1 (PhotoListHandlers.cpp, PhotoListView.cpp).

#include <QString>
#include <memory>

class QFileDialog;
class QHeaderView;
class QWidget;

// The folder chooser of "Dodaj zdjęcia z katalogu": caption "Wybierz katalog", folders only, no making of
// new folders, opening at startFolder when that names an existing folder (else at the system's default
// place).
std::unique_ptr<QFileDialog> MakeFolderChooser(QWidget* owner, const QString& startFolder);

// Gives the first section of the list's header whatever width the other two leave each time the header
// is resized; the user can still drag every border. A width set this way is the program's, so it does not
// reach the header's section-resize handler.
void KeepFirstSectionFilling(QHeaderView* header);
