#include "window/widgets/BusyWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// Keeps the release, onto the window, of a mouse button that was down when it was made.
class ReleaseKeeper : public QObject {
public:
    ReleaseKeeper(QWindow* window, Qt::MouseButtons down) : window_(window), down_(down) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Hands the kept release to the window through the event loop, so that it comes after the press that
    // is still on its way to the pressed control.
    void Deliver() {
        if (kept_ && window_)
            QCoreApplication::postEvent(window_, kept_.release());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* release = static_cast<QMouseEvent*>(event);
        if (!(down_ & release->button()))
            return false;
        down_ &= ~release->button();
        kept_.reset(release->clone());
        return true;
    }

private:
    QPointer<QWindow> window_;
    Qt::MouseButtons down_;
    std::unique_ptr<QMouseEvent> kept_;
};

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

BusyWindow::BusyWindow(QWidget* window)
    : window_(window), focus_(window->focusWidget()), wasEnabled_(window->isEnabled()) {
    if (wasEnabled_ && window_->windowHandle() && QGuiApplication::mouseButtons() != Qt::NoButton)
        releaseKeeper_ =
            std::make_unique<ReleaseKeeper>(window_->windowHandle(), QGuiApplication::mouseButtons());
    window_->setEnabled(false);
}

BusyWindow::~BusyWindow() {
    if (!wasEnabled_)
        return;
    window_->setEnabled(true);
    // Only when nothing took the focus meanwhile, and only to a control still in the window and enabled.
    if (focus_ && focus_->isEnabled() && window_->isAncestorOf(focus_) && !window_->focusWidget())
        focus_->setFocus(Qt::OtherFocusReason);
    if (releaseKeeper_)
        releaseKeeper_->Deliver();
}
