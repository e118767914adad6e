#include "window/widgets/FileDialogFit.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace {

// The parts of Qt's own dialog, by the names its form gives them.
struct DialogParts {
    QSplitter* splitter = nullptr; // the side bar | the file list
    QListView* sideBar = nullptr;
    QTreeView* details = nullptr; // the file list's detail view: name, size, type, date
    bool Found() const { return splitter && sideBar && details && splitter->count() == 2; }
};

DialogParts PartsOf(QFileDialog& dialog) {
    return {dialog.findChild<QSplitter*>(QStringLiteral("splitter")),
            dialog.findChild<QListView*>(QStringLiteral("sidebar")),
            dialog.findChild<QTreeView*>(QStringLiteral("treeView"))};
}

constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;

int SideBarNeeds(const QListView& sideBar) {
    int widest = 0;
    for (int row = 0; row < sideBar.model()->rowCount(); ++row)
        widest = std::max(widest, sideBar.sizeHintForIndex(sideBar.model()->index(row, 0)).width());
    return widest + 2 * sideBar.frameWidth();
}

// The width of a cell of the file list that shows one of these texts whole.
int CellNeeds(const QTreeView& details, const QStringList& texts) {
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, details.fontMetrics().horizontalAdvance(text));
    const int margin = details.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &details) + 1;
    return widest + 2 * margin + 2;
}

// The kinds of file the dialogs list: folders and the photos the program takes.
QStringList KindNames() {
    const QMimeDatabase kinds;
    QStringList names;
    for (const char* kind :
         {"inode/directory", "image/jpeg", "image/png", "image/tiff", "image/bmp", "image/gif"})
        names << kinds.mimeTypeForName(QString::fromLatin1(kind)).comment();
    return names;
}

// A modification date as the file list shows it: the user's short format.
QString SampleDate() {
    return QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)), QLocale::ShortFormat);
}

// Fits the texts once, when the dialog is first shown: the splitter has its widths then, and the window is
// not on the screen yet.
class TextFitter : public QObject {
public:
    explicit TextFitter(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &dialog_ || event->type() != QEvent::Show)
            return false;
        dialog_.removeEventFilter(this);
        Fit();
        deleteLater();
        return false;
    }

private:
    void Fit() {
        const DialogParts parts = PartsOf(dialog_);
        if (!parts.Found())
            return;
        QHeaderView* header = parts.details->header();
        const int dateNeeds = CellNeeds(*parts.details, {SampleDate()});
        for (const auto& [column, needs] : {std::pair{TypeColumn, CellNeeds(*parts.details, KindNames())},
                                            std::pair{DateColumn, dateNeeds}})
            header->resizeSection(column, std::max(header->sectionSize(column), needs));
        // The file list shows every column beside its vertical scroll bar, which comes as the files do; a
        // last column that stretches over the rest of the list needs only its text.
        int columns = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (!header->isSectionHidden(column))
                columns += column == DateColumn && header->stretchLastSection() ? dateNeeds
                                                                                : header->sectionSize(column);
        }
        const int listRoom =
            parts.details->width() - 2 * parts.details->frameWidth() -
            parts.details->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, parts.details);
        const int sideBar = std::max(SideBarNeeds(*parts.sideBar), parts.splitter->sizes().at(0));
        const int growth = sideBar - parts.splitter->sizes().at(0) + std::max(0, columns - listRoom);
        if (growth == 0)
            return;
        const QScreen* screen = dialog_.screen();
        const int room = screen ? screen->availableGeometry().width() : dialog_.width();
        dialog_.resize(std::min(dialog_.width() + growth, std::max(room, dialog_.width())), dialog_.height());
        // The splitter has taken the dialog's new width; the side bar gets its share, the file list the rest.
        const QList<int> sizes = parts.splitter->sizes();
        const int total = sizes[0] + sizes[1];
        parts.splitter->setSizes({std::min(sideBar, total), std::max(0, total - sideBar)});
    }

    QFileDialog& dialog_;
};

} // namespace

void FitFileDialogTexts(QFileDialog& dialog) {
    new TextFitter(dialog);
}
