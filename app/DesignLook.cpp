#include "app/DesignLook.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QSvgRenderer>

QColor ColorFromBgr(quint32 bbggrr) {
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

// The pictures are compiled into the window library; a static library's resources register only when
// something refers to them.
static void LoadPictures() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)loaded;
}

QPixmap SvgPixmap(const QString& resource, int size) {
    LoadPictures();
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

void InstallFontSubstitutes() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Debian's fonts-wine keeps its faces out of the system font path; load its Tahoma for this program.
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    const QStringList families = QFontDatabase::families();
    auto substitute = [&](const QString& designed, const QString& local) {
        if (!families.contains(designed, Qt::CaseInsensitive))
            QFont::insertSubstitution(designed, local);
    };
    substitute(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    substitute(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    substitute(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

QFont DesignFont(const QString& family, int pixelHeight) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}
