#pragma once

#include <QPointer>
#include <memory>

class QWidget;
class ReleaseKeeper;

// The hourglass over the whole application while it lives: for work that leaves the window usable (adding
// photos keeps the message loop going).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The hourglass and the window disabled while it lives (a recalculation, a render, a batch). Disabling a
// window takes the keyboard focus from its controls; afterwards the control that had it gets it back, as
// the designed window keeps its focused control (a field confirmed with Enter still holds it, the list's
// shortcuts still work). A window already disabled (a nested call) is left disabled.
//
// Work that a mouse press starts runs before the pressed control gets the press: the press moves the focus
// out of a size field, whose leave handler recalculates and previews first. A quick click's release comes
// while that work lets the event loop run, onto the disabled window, which would drop it and leave the
// control pressed without a click. So the release of a button that was down when the work began is kept
// and handed to the window once it is enabled again, after the press.
class BusyWindow {
public:
    explicit BusyWindow(QWidget* window);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    BusyCursor cursor_;
    QWidget* window_;
    QPointer<QWidget> focus_;
    bool wasEnabled_;
    std::unique_ptr<ReleaseKeeper> releaseKeeper_;
};
