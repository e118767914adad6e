#pragma once

class QFileDialog;

// Qt's own file dialog sizes its side bar and its file list's columns for short English texts, so the
// Polish ones come cut ("Kom…", "Ob…NG", "15.12.2…6 15:13"). When the dialog is shown, the side bar widens
// to its longest entry, the type column to the kinds of file the program lists (folders and its photo
// formats) and the date column to a date in the user's format, and the dialog grows (within the screen)
// until the file list shows every column. Widths that already fit (the state Qt kept of the last dialog)
// stay. A desktop's native dialog has none of these parts and is left alone.
void FitFileDialogTexts(QFileDialog& dialog);
