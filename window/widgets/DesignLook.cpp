/*
 * Helpers that give the widgets their designed look: colours from packed integers, pictures and
 * icons rendered from the compiled-in SVG resources, substitutes for font faces the system lacks,
 * fonts sized in pixels, and how far a caption overflows its control. The SVG helpers first make
 * sure the resources are registered through LoadPictures.
 */
#include "window/widgets/DesignLook.h"

#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>

QColor ColorFromBgr(quint32 bbggrr) {
    // The low byte is red, the next green and the third blue. For example 0x00336699 gives red
    // 0x99, green 0x66 and blue 0x33; the top byte is ignored.
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

// The pictures are compiled into the window library; a static library's resources register only when
// something refers to them.
static void LoadPictures() {
    // A function-local static runs its initialiser once, so the resources are registered on the
    // first call only.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)loaded;
}

QPixmap SvgPixmap(const QString& resource, int size) {
    LoadPictures();
    // The pixmap is square and transparent, and the renderer scales the SVG to fill all of it.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon SvgIcon(const QString& resource, std::initializer_list<int> sizes, const QString& disabledResource) {
    QIcon icon;
    for (int size : sizes) {
        icon.addPixmap(SvgPixmap(resource, size), QIcon::Normal);
        if (!disabledResource.isEmpty())
            icon.addPixmap(SvgPixmap(disabledResource, size), QIcon::Disabled);
    }
    return icon;
}

QIcon ProgramIcon() {
    return SvgIcon(QStringLiteral(":/icons/zorvanta.svg"), {16, 24, 32, 48, 64, 128});
}

void InstallFontSubstitutes(const QString& wineFontsFolder) {
    // Works once per process: a later call does nothing, whatever folder it passes.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Debian's fonts-wine keeps its faces out of the system font path; load its Tahoma for this program.
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = wineFontsFolder + QLatin1Char('/') + QString::fromLatin1(file);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    const QStringList families = QFontDatabase::families();
    auto substitute = [&](const QString& designed, const QString& local) {
        // Checked after loading the fonts above, so a Tahoma found there is used itself rather
        // than replaced.
        if (!families.contains(designed, Qt::CaseInsensitive))
            QFont::insertSubstitution(designed, local);
    };
    substitute(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    substitute(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    substitute(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

int CaptionShortfall(const QWidget* control, int width) {
    QString text;
    int room = 0;
    const auto* check = qobject_cast<const QCheckBox*>(control);
    const auto* radio = qobject_cast<const QRadioButton*>(control);
    if (check || radio) {
        QStyleOptionButton option;
        option.initFrom(control);
        option.rect.setWidth(width);
        text = option.text = check ? check->text() : radio->text();
        const auto contents = check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        room = control->style()->subElementRect(contents, &option, control).width();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(control);
        option.rect.setWidth(width);
        text = option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            control->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, control);
        // For a group box the room runs from the title's left edge to the given width.
        room = width - title.left();
    } else {
        return 0;
    }
    // Pixels the caption text needs beyond its room. A 120-pixel caption in 100 pixels of room
    // gives 20; one that fits gives 0.
    return std::max(0, control->fontMetrics().horizontalAdvance(text) - room);
}

QFont DesignFont(const QString& family, int pixelHeight) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}
