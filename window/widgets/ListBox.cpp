#include "window/widgets/ListBox.h"

#include "window/widgets/QtPathText.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

namespace {

constexpr QRgb EmptyListHintColour = 0x666666; // grey, quiet on the list's near-white background yet 5.7:1
constexpr int EmptyListHintMargin = 8;
// The three ways to add photos: dropping them, the list's right-click menu and Insert.
const char* const EmptyListHint = "Upuść tu zdjęcia lub katalogi,\n"
                                  "dodaj je z menu pod prawym przyciskiem myszy\n"
                                  "albo klawiszem Insert";

} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    // One scroll step per row, as the designed list scrolls: the scroll bar's value is the first visible row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Rows span the list's width: there is nothing to scroll sideways, and the header above never scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hint goes as the first entry comes and comes back with an empty list, wherever it stood.
    auto repaintIfHintChanges = [this] {
        if (hintPainted_ != (count() == 0))
            viewport()->update();
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, repaintIfHintChanges);
    // A list that gets its first entries has its focus on the first one, as the designed list box has: that
    // row shows the focus rectangle, and the arrow keys go on from it.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!currentIndex().isValid())
            selectionModel()->setCurrentIndex(QListWidget::model()->index(0, 0),
                                              QItemSelectionModel::NoUpdate);
    });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, repaintIfHintChanges);
    connect(model(), &QAbstractItemModel::modelReset, this, repaintIfHintChanges);
}

ListBox::~ListBox() {
    // The base class empties the model as it goes, when nothing of this class may run any more.
    disconnect(model(), nullptr, this, nullptr);
}

int ListBox::ItemIndex() const {
    if (count() == 0)
        return -1;
    return std::max(currentRow(), 0);
}

int ListBox::TopIndex() const {
    if (count() == 0)
        return 0;
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : std::clamp(verticalScrollBar()->value(), 0, count() - 1);
}

zorvanta::PhotoListModel ListBox::ListState() const {
    zorvanta::PhotoListModel model;
    const int rows = count();
    model.items.reserve(rows);
    for (int row = 0; row < rows; ++row)
        model.items.push_back(PathBytes(item(row)->text()));
    model.selected.assign(rows, false);
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            model.selected[row] = true;
    }
    model.focused = ItemIndex();
    model.top = TopIndex();
    return model;
}

void ListBox::SetListState(const zorvanta::PhotoListModel& model) {
    const int rows = static_cast<int>(model.items.size());
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    if (rows != count()) {
        // Rebuilt in one step: a long list is not shifted row by row.
        clear();
        QStringList texts;
        texts.reserve(rows);
        for (const std::string& text : model.items)
            texts << PathText(text);
        addItems(texts);
    } else if (rows > 0) {
        // Texts replaced quietly, then one notice for the whole list in place of one per entry: a long
        // list is not signalled and laid out entry by entry.
        QAbstractItemModel* items = QListWidget::model();
        {
            const QSignalBlocker quiet(items);
            for (int row = 0; row < rows; ++row) {
                const QString text = PathText(model.items[row]);
                if (item(row)->text() != text)
                    item(row)->setText(text);
            }
        }
        Q_EMIT items->dataChanged(items->index(0, 0), items->index(rows - 1, 0), {Qt::DisplayRole});
    }

    // The selection as runs of marked rows, set in one step.
    QItemSelection selection;
    for (int row = 0; row < rows;) {
        if (row >= static_cast<int>(model.selected.size()) || !model.selected[row]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < rows && row < static_cast<int>(model.selected.size()) && model.selected[row])
            ++row;
        selection.select(QListWidget::model()->index(first, 0), QListWidget::model()->index(row - 1, 0));
    }
    const QModelIndex focused = model.focused >= 0 && rows > 0
                                    ? QListWidget::model()->index(std::min(model.focused, rows - 1), 0)
                                    : QModelIndex();
    selectionModel()->setCurrentIndex(focused, QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (rows > 0) {
        // Layout first, so that the scroll range already counts every row.
        doItemsLayout();
        verticalScrollBar()->setValue(std::clamp(model.top, 0, rows - 1));
    }
    setUpdatesEnabled(updates);
    viewport()->update();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    rowAfterPress_ = currentRow();
    if (itemAt(event->position().toPoint()))
        Q_EMIT Click();
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rowAfterPress_)
        return;
    const int pressedRow = *std::exchange(rowAfterPress_, std::nullopt);
    if (currentRow() >= 0 && currentRow() != pressedRow)
        Q_EMIT Click();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // Shift+F10 is the keyboard's other context-menu key: the menu opens at the focused entry, as it
        // does for the menu key.
        const QRect focused = visualItemRect(currentItem());
        const QPoint at = viewport()->mapTo(this, focused.isValid() ? focused.center() : QPoint(0, 0));
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
        QCoreApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    const int rowBefore = currentRow();
    const QItemSelection selectionBefore = selectionModel()->selection();
    QListWidget::keyPressEvent(event);
    if (currentRow() != rowBefore || selectionModel()->selection() != selectionBefore)
        Q_EMIT Click();
}

void ListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    hintPainted_ = count() == 0;
    if (!hintPainted_)
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(QColor(EmptyListHintColour));
    const QRect area = viewport()->rect().adjusted(EmptyListHintMargin, EmptyListHintMargin,
                                                   -EmptyListHintMargin, -EmptyListHintMargin);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(EmptyListHint));
}
