/*
 * Converts between file-system path bytes and Qt text through the core's UTF-16 path conversions,
 * and gets byte paths back from dropped URLs and file dialog choices. ChosenPathText walks an
 * absolute path that names nothing part by part, swapping each missing part for the one folder
 * entry that reads as the same text.
 */
#include "window/widgets/QtPathText.h"

#include "photolist/PathText.h"

#include <QUrl>
#include <filesystem>
#include <system_error>

QString PathText(const std::string& bytes) {
    return QString::fromStdU16String(zorvanta::PathToUtf16(bytes));
}

std::string PathBytes(const QString& text) {
    return zorvanta::PathFromUtf16(text.toStdU16String());
}

QString DroppedPathText(const QUrl& url) {
    // toLocalFile() would decode the bytes as UTF-8 and lose those that are not.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    // The percent-encoding is undone into raw bytes, so PathText gets them unchanged; a URL with a
    // host goes through toLocalFile instead.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return PathText(bytes.toStdString());
}

QString ChosenPathText(const QString& chosen) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string asGiven = PathBytes(chosen);
    if (fs::exists(fs::status(asGiven, ec)) || !chosen.startsWith(u'/'))
        return chosen;
    std::string resolved;
    for (const QString& part : chosen.split(u'/', Qt::SkipEmptyParts)) {
        const std::string folder = resolved.empty() ? "/" : resolved + "/";
        std::string name = PathBytes(part);
        if (!fs::exists(fs::symlink_status(folder + name, ec))) {
            int matches = 0;
            for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
                 it.increment(ec)) {
                const std::string entry = it->path().filename().string();
                if (QString::fromStdString(entry) == part) {
                    name = entry;
                    ++matches;
                }
            }
            if (matches != 1)
                return chosen;
        }
        resolved = folder + name;
    }
    // split dropped the trailing slash, so it is put back.
    if (chosen.endsWith(u'/'))
        resolved += '/';
    return PathText(resolved);
}
