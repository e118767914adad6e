#pragma once

// Paths between the windows' text and the file system's bytes. The list's records, the queue of photos
// to add and the output folder field hold paths as PathText, which gives the same bytes back through
// PathBytes even for a name that is not valid UTF-8; only drawing turns a path into readable text.

#include <QString>
#include <string>

class QUrl;

QString PathText(const std::string& bytes);
std::string PathBytes(const QString& text);

// The path of a dropped local file URL, its percent-encoded bytes kept as they are.
QString DroppedPathText(const QUrl& url);

// A path chosen in a file dialog. The dialog shows names as text, so a name that is not valid UTF-8 comes
// back with replacement characters and names no file; each such part is matched to the one entry of its
// folder that the dialog shows with the same text. A path that names a file, or that matches no entry or
// several, is returned as it came.
QString ChosenPathText(const QString& chosen);
