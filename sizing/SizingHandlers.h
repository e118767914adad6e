#pragma once

#include <QString>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace zorvanta {

// The decimal separator the percent fields read and write: the system locale's (a one-character ASCII
// separator; '.' otherwise), or the one set in DecimalSeparatorOverride. Tests set it to run the fields
// under ',' and under '.' alike.
inline std::optional<char> DecimalSeparatorOverride;
char PercentFieldDecimalSeparator();

// The output-folder chooser of BitBtn5Click: modal, caption "Wybierz katalog", folders only, a button for
// a new folder and an edit box for a typed name (a name that does not exist keeps the chooser open with a
// message). It opens on startFolder when that folder exists, otherwise where the dialog opens by itself.
std::unique_ptr<QFileDialog> MakeFolderChooser(QWidget* parent, const QString& startFolder);

} // namespace zorvanta
