#include "app/BusyWindow.h"

#include <QApplication>
#include <QWidget>

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

BusyWindow::BusyWindow(QWidget* window)
    : window_(window), focus_(window->focusWidget()), wasEnabled_(window->isEnabled()) {
    window_->setEnabled(false);
}

BusyWindow::~BusyWindow() {
    if (!wasEnabled_)
        return;
    window_->setEnabled(true);
    // Only when nothing took the focus meanwhile, and only to a control still in the window and enabled.
    if (focus_ && focus_->isEnabled() && window_->isAncestorOf(focus_) && !window_->focusWidget())
        focus_->setFocus(Qt::OtherFocusReason);
}
