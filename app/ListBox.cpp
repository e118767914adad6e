#include "app/ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        Q_EMIT Click();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const int rowBefore = currentRow();
    const QItemSelection selectionBefore = selectionModel()->selection();
    QListWidget::keyPressEvent(event);
    if (currentRow() != rowBefore || selectionModel()->selection() != selectionBefore)
        Q_EMIT Click();
}
