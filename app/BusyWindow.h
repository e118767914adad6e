#pragma once

#include <QPointer>

class QWidget;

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
};
