#include "settings/WindowSettingsWindow.h"

#include "settings/ProgramFolders.h"
#include "settings/WindowSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <filesystem>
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
// share is unknown, and the size applied as client size would grow by the frame at every start.
class FrameFitter : public QObject {
public:
    FrameFitter(QWidget& window, QSize outer) : QObject(&window), outer_(outer) {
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
            window->resize(std::max(1, outer_.width() - frame.width()),
                           std::max(1, outer_.height() - frame.height()));
        return false;
    }

private:
    QSize outer_;
};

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

void ApplyWindowSettings(QWidget& window, QWidget& listPane, QCheckBox& updateSwitch,
                         const std::string& iniPath) {
    // The stored rectangle is used as a normal window's rectangle.
    if (window.isMaximized())
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);

    WindowSettingsValues current;
    current.checkUpdate = updateSwitch.isChecked();
    const QRect outer = window.frameGeometry();
    current.top = outer.top();
    current.left = outer.left();
    current.width = outer.width();
    current.height = outer.height();
    // Before the window is first shown the splitter has not shared out its width yet; the pane's own
    // width is its designed one.
    current.listPaneWidth = listPane.isVisible() ? ListPaneWidth(listPane) : listPane.width();
    const WindowSettingsValues v = ReadWindowSettings(iniPath, current);

    // The window's rectangle is applied only where the file changes it: without a file the window stays
    // where the window system places a new window, at its designed size.
    updateSwitch.setChecked(v.checkUpdate);
    if (v.top != current.top || v.left != current.left)
        window.move(v.left, v.top);
    if (v.width != current.width || v.height != current.height) {
        // The frame's share is known only once the window system has framed the window; until then it is 0.
        const int frameWidth = window.frameGeometry().width() - window.geometry().width();
        const int frameHeight = window.frameGeometry().height() - window.geometry().height();
        window.resize(std::max(1, v.width - frameWidth), std::max(1, v.height - frameHeight));
        delete window.findChild<FrameFitter*>(QStringLiteral("ZorvantaFrameFitter"),
                                              Qt::FindDirectChildrenOnly);
        if (frameWidth == 0 && frameHeight == 0)
            new FrameFitter(window, QSize(v.width, v.height));
    }
    if (v.listPaneWidth != current.listPaneWidth)
        SetListPaneWidth(listPane, v.listPaneWidth);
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
