#pragma once

#include <QListWidget>

// A list box that tells when the user changes its selection, as a Windows list box does: a left click on
// an entry, or a key that moves the current entry or the selection. Selection changes made by code do not
// count. A right click leaves the selection alone (it only opens the popup menu).
class ListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

Q_SIGNALS:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
