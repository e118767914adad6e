// Handlers and operations of the main window that other parts of the program implement. Each one is an
// empty stand-in here; when its subsystem's window file is built (photolist/, sizing/, imaging/, settings/,
// update/, about/), the function moves there with its body and is deleted from this file.
#include "app/TForm1.h"

// sizing/
void TForm1::RadioButton1Click() {}
void TForm1::Edit1KeyPress(QChar&) {}
void TForm1::Edit1Exit() {}
void TForm1::Edit2KeyPress(QChar&) {}
void TForm1::Edit2Exit() {}
void TForm1::Edit3KeyPress(QChar&) {}
void TForm1::Edit3Exit() {}
void TForm1::Edit7KeyPress(QChar&) {}
void TForm1::Edit7Exit() {}
void TForm1::CheckBox3Click() {}
void TForm1::CheckBox1Click() {}
void TForm1::RadioGroup1Click() {}
void TForm1::ComboBox1Change() {}
void TForm1::BitBtn5Click() {}
void TForm1::RecalculateSizes() {}
