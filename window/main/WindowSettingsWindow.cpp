#include "window/main/WindowSettingsWindow.h"

#include "settings/ProgramFolders.h"
#include "settings/WindowSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zorvanta {

namespace {

QSplitter* SplitterOf(const QWidget& pane) {
    return qobject_cast<QSplitter*>(pane.parentWidget());
}

int ListPaneWidth(const QWidget& pane) {
    if (QSplitter* splitter = SplitterOf(pane)) {
        const int index = splitter->indexOf(const_cast<QWidget*>(&pane));
        const QList<int> sizes = splitter->sizes();
        if (index >= 0 && index < sizes.size())
            return sizes[index];
    }
    return pane.isHidden() ? 0 : pane.width();
}

void SetListPaneWidth(QWidget& pane, int width) {
    if (QSplitter* splitter = SplitterOf(pane)) {
        const int index = splitter->indexOf(&pane);
        QList<int> sizes = splitter->sizes();
        if (index >= 0 && index < sizes.size()) {
            int total = 0;
            for (int s : sizes)
                total += s;
            // The neighbour takes what the pane leaves, so the splitter does not rescale the pane.
            const int neighbour = index + 1 < sizes.size() ? index + 1 : index - 1;
            if (neighbour >= 0 && total > 0) {
                int others = 0;
                for (int i = 0; i < sizes.size(); ++i)
                    if (i != index && i != neighbour)
                        others += sizes[i];
                sizes[neighbour] = std::max(0, total - others - width);
            }
            sizes[index] = width;
            splitter->setSizes(sizes);
            return;
        }
    }
    pane.resize(width, pane.height());
}

// Keeps the stored outer size once the window system has framed the window: before that the frame's
// share is unknown, and the size applied as client size would grow by the frame at every start. A size
// the file does not give keeps the window's own client size, so it keeps the designed frame and caption.
class FrameFitter : public QObject {
public:
    FrameFitter(QWidget& window, std::optional<int> outerWidth, std::optional<int> outerHeight)
        : QObject(&window), width_(outerWidth), height_(outerHeight) {
        setObjectName(QStringLiteral("ZorvantaFrameFitter"));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        if (frame.isNull())
            return false;
        window->removeEventFilter(this);
        deleteLater();
        if (!window->isMaximized() && !window->isFullScreen())
            window->resize(width_ ? std::max(1, *width_ - frame.width()) : window->width(),
                           height_ ? std::max(1, *height_ - frame.height()) : window->height());
        return false;
    }

private:
    std::optional<int> width_;
    std::optional<int> height_;
};

// Puts the window's top or left edge where the file says once the window system has placed the window,
// the other edge staying where the system put it. Waits for the window's first exposure: by then a
// window manager has placed it, and without one the toolkit has.
class EdgePlacer : public QObject {
public:
    EdgePlacer(QWidget& window, std::optional<int> left, std::optional<int> top)
        : QObject(&window), window_(window), left_(left), top_(top) {
        window.winId(); // the native window exists from now on, so its exposure can be watched
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed())
            return false;
        watched->removeEventFilter(this);
        deleteLater();
        const QRect outer = window_.frameGeometry();
        window_.move(left_.value_or(outer.left()), top_.value_or(outer.top()));
        return false;
    }

private:
    QWidget& window_;
    std::optional<int> left_;
    std::optional<int> top_;
};

void PlaceWindow(QWidget& window, const StoredWindowSettings& stored) {
    if (!stored.left && !stored.top)
        return;
    const QRect outer = window.frameGeometry();
    // Known now: both edges, or a window already placed by the program or shown.
    const bool placed =
        window.testAttribute(Qt::WA_Moved) || (window.windowHandle() && window.windowHandle()->isExposed());
    if ((stored.left && stored.top) || placed)
        window.move(stored.left.value_or(outer.left()), stored.top.value_or(outer.top()));
    else
        new EdgePlacer(window, stored.left, stored.top);
}

void SizeWindow(QWidget& window, std::optional<int> outerWidth, std::optional<int> outerHeight) {
    if (!outerWidth && !outerHeight)
        return;
    // The frame's share is known only once the window system has framed the window; until then it is 0.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    window.resize(outerWidth ? std::max(1, *outerWidth - frame.width()) : window.width(),
                  outerHeight ? std::max(1, *outerHeight - frame.height()) : window.height());
    delete window.findChild<FrameFitter*>(QStringLiteral("ZorvantaFrameFitter"), Qt::FindDirectChildrenOnly);
    if (frame.isNull())
        new FrameFitter(window, outerWidth, outerHeight);
}

// The window's outer rectangle as it is stored: for a minimised window the one it restores to.
QRect OuterRect(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (!window.isMinimized() || window.isMaximized())
        return frame;
    const QRect inner = window.geometry();
    const QRect normal = window.normalGeometry();
    return normal.adjusted(frame.left() - inner.left(), frame.top() - inner.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

} // namespace

ProgramFolders CurrentProgramFolders() {
    return LocateProgramFolders(
        QCoreApplication::applicationDirPath().toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString());
}

std::string WindowSettingsPath() {
    return SettingsFilePath(CurrentProgramFolders().settingsFolder);
}

std::string WindowSettingsReadPath() {
    return SettingsFilePath(CurrentProgramFolders().settingsReadFolder);
}

void ApplyWindowSettings(QWidget& window, QWidget& listPane, QCheckBox& updateSwitch,
                         const std::string& iniPath) {
    // The stored rectangle is used as a normal window's rectangle.
    if (window.isMaximized())
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);

    // Only what the file gives is applied: without a value the window stays where the window system
    // places a new window, at its designed size.
    const StoredWindowSettings stored = ReadWindowSettings(iniPath);
    if (stored.checkUpdate)
        updateSwitch.setChecked(*stored.checkUpdate);
    PlaceWindow(window, stored);
    SizeWindow(window, stored.width, stored.height);
    if (stored.listPaneWidth)
        SetListPaneWidth(listPane, *stored.listPaneWidth);
}

void StoreWindowSettings(const QWidget& window, const QWidget& listPane, const QCheckBox& updateSwitch,
                         const std::string& iniPath) {
    WindowSettingsValues v;
    v.checkUpdate = updateSwitch.isChecked();
    const QRect outer = OuterRect(window);
    v.top = outer.top();
    v.left = outer.left();
    v.width = outer.width();
    v.height = outer.height();
    v.listPaneWidth = ListPaneWidth(listPane);
    // The user's configuration folder may not exist yet; a folder that can't be made shows up as the
    // file's write error.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(iniPath).parent_path(), ec);
    WriteWindowSettings(iniPath, v);
}

} // namespace zorvanta
