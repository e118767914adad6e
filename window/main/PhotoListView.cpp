// The photo list's drawing: three columns under the header's sections, alternating row colours and the
// program's own selection colours.
#include "window/main/TForm1.h"

#include "photolist/PhotoRecord.h"
#include "photolist/PhotoSources.h"
#include "window/main/PhotoListView.h"
#include "window/widgets/DesignLook.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/QtPathText.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <string>

namespace {

// The selected rows' colour, kept as the designed text "$00FFF8F0" ($00BBGGRR).
quint32 SelectedRowColour() {
    static const quint32 colour = QStringLiteral("$00FFF8F0").mid(1).toUInt(nullptr, 16);
    return colour;
}

quint32 BgrOf(const QColor& colour) {
    return static_cast<quint32>(colour.red()) | static_cast<quint32>(colour.green()) << 8 |
           static_cast<quint32>(colour.blue()) << 16;
}

// Each of the three colour bytes minus 4, modulo 256, with no carry into the next byte.
quint32 Darkened(quint32 bgr) {
    quint32 result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((((bgr >> shift) & 0xFF) - 4) & 0xFF) << shift;
    return result;
}

class HeaderFill : public QObject {
public:
    explicit HeaderFill(QHeaderView* header) : QObject(header), header_(header) {
        header->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == header_ && event->type() == QEvent::Resize && header_->count() >= 3) {
            const int rest = header_->width() - header_->sectionSize(1) - header_->sectionSize(2);
            const QSignalBlocker programsWidth(header_);
            header_->resizeSection(0, std::max(rest, 0));
        }
        return false;
    }

private:
    QHeaderView* header_;
};

} // namespace

void KeepFirstSectionFilling(QHeaderView* header) {
    new HeaderFill(header);
}

void TForm1::LListBox1DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int index) {
    const QListWidgetItem* entry = LListBox1->item(index);
    // The only place a path becomes readable text: bytes that are not UTF-8 are drawn as U+FFFD.
    const std::string record = entry ? PathBytes(entry->text()) : std::string();
    const QString name = QString::fromStdString(zorvanta::FileNameOfPath(zorvanta::PathFromRecord(record)));
    const QString size = QString::fromStdString(zorvanta::ExtractTag(record, "<w>") + "x" +
                                                zorvanta::ExtractTag(record, "<h>"));
    const QString newSize = QString::fromStdString(zorvanta::ExtractTag(record, "<nw>") + "x" +
                                                   zorvanta::ExtractTag(record, "<nh>"));

    const bool selected = option.state & QStyle::State_Selected;
    const quint32 base = selected ? SelectedRowColour() : BgrOf(LListBox1->palette().color(QPalette::Base));
    const QColor rowColour = ColorFromBgr(index % 2 == 0 ? Darkened(base) : base);

    const QRect row = option.rect;
    painter->save();
    painter->setFont(LListBox1->font());
    painter->fillRect(row, rowColour);
    // Texts stand at the row's top edge, never shortened: what reaches past a column is covered by the
    // next column's fill.
    const int baseline = row.top() + painter->fontMetrics().ascent();
    painter->setPen(ColorFromBgr(0x00000000));
    painter->drawText(QPoint(row.left() + 6, baseline), name);
    const int x1 = row.left() + 2 + HeaderControl1->sectionSize(0);
    painter->fillRect(QRect(QPoint(x1 - 4, row.top()), row.bottomRight()), rowColour);
    painter->setPen(ColorFromBgr(0x00808000));
    painter->drawText(QPoint(x1, baseline), size);
    const int x2 = x1 + HeaderControl1->sectionSize(1);
    painter->fillRect(QRect(QPoint(x2 - 4, row.top()), row.bottomRight()), rowColour);
    painter->setPen(ColorFromBgr(0x00000080));
    painter->drawText(QPoint(x2, baseline), newSize);
    painter->restore();

    // What the list control adds after every owner-drawn row: the focus rectangle on the focused row while
    // the list has the keyboard focus, a dotted frame inside the row. Drawn here, not by the style, which
    // draws one only after the keyboard moved the focus between controls: a row reached by a click, a drag
    // or Ctrl+arrow would show nothing of being the current one.
    if (index == LListBox1->ItemIndex() && LListBox1->hasFocus()) {
        QPen dots(ColorFromBgr(0x00000000), 0);
        dots.setDashPattern({1, 1});
        painter->save();
        painter->setPen(dots);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(row.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void TForm1::HeaderControl1SectionResize(int) {
    LListBox1->viewport()->update();
}
