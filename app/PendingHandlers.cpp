// Handlers and operations of the main window that other parts of the program implement. Each one is an
// empty stand-in here; when its subsystem's window file is built (photolist/, sizing/, imaging/, settings/,
// update/, about/), the function moves there with its body and is deleted from this file.
#include "app/TForm1.h"

#include <QUuid>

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

// imaging/
void TForm1::Image1Click() {}
void TForm1::BitBtn6Click() {}
void TForm1::RenderPhoto(int, bool) {}
int TForm1::FindEncoderByMime(const QString&, QUuid*) {
    return -1;
}
