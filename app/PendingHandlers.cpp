// Handlers and operations of the main window that other parts of the program implement. Each one is an
// empty stand-in here; when its subsystem's window file is built (photolist/, sizing/, imaging/, settings/,
// update/, about/), the function moves there with its body and is deleted from this file.
#include "app/TForm1.h"

#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QUuid>

// photolist/
void TForm1::HandleDroppedFiles(const QStringList&) {}
void TForm1::ScanFolder(const QString&) {}
void TForm1::AddPendingPhotos() {}
QString TForm1::ExtractTag(const QString&, const QString&) const {
    return {};
}
void TForm1::LListBox1Click() {}
void TForm1::LListBox1DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int) {
    // Plain rows until the list draws its three columns.
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
}
void TForm1::HeaderControl1SectionClick(int) {}
void TForm1::HeaderControl1SectionResize(int) {}
void TForm1::BitBtn1Click() {}
void TForm1::BitBtn8Click() {}
void TForm1::BitBtn2Click() {}
void TForm1::BitBtn3Click() {}
void TForm1::BitBtn4Click() {}

// imaging/
void TForm1::Image1Click() {}
void TForm1::BitBtn6Click() {}
void TForm1::RenderPhoto(int, bool) {}
int TForm1::FindEncoderByMime(const QString&, QUuid*) {
    return -1;
}
