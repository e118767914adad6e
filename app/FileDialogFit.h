#pragma once

class QFileDialog;

// Qt's own file dialog sizes its side bar and its date column for short English texts, so the Polish ones
// come cut ("Kom…", "15.12.2…6 15:13"). When the dialog is shown, the side bar widens to its longest entry
// and the date column to a date in the user's format, and the dialog grows by as much (within the screen),
// so the file list keeps its width. Widths that already fit (a size the user left the last time) stay. A
// desktop's native dialog has none of these parts and is left alone.
void FitFileDialogTexts(QFileDialog& dialog);
