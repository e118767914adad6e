#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <initializer_list>

// The designed look on this platform: colours written as $00BBGGRR, pictures drawn as SVG in the
// resources, and the fonts that stand in for the designed Windows ones.

// A colour written as $00BBGGRR (blue in the high byte, red in the low byte).
QColor ColorFromBgr(quint32 bbggrr);

// An SVG picture of the resources rendered at size x size pixels.
QPixmap SvgPixmap(const QString& resource, int size);

// An icon from an SVG picture, rendered at each of the given sizes (sharp at every size the toolkit asks
// for); `disabledResource`, when given, is the picture of the disabled look.
QIcon SvgIcon(const QString& resource, std::initializer_list<int> sizes = {16, 32},
              const QString& disabledResource = {});

// The program's icon (48 x 48 design, also rendered smaller and larger).
QIcon ProgramIcon();

// Makes the designed font names usable where the Windows fonts are missing: Tahoma from the Wine fonts
// when they are installed (a Tahoma-compatible face), otherwise DejaVu Sans; Verdana as DejaVu Sans
// (a face of the same wide, open design); Arial as Liberation Sans (same metrics). Call once the
// application object exists; the first call counts. wineFontsFolder is where Debian's fonts-wine puts
// its faces (another folder hides them, as on a machine without that package).
void InstallFontSubstitutes(const QString& wineFontsFolder = QStringLiteral("/usr/share/wine/fonts"));

class QWidget;

// How many pixels the caption of a check box, a radio button or a group box lacks at the given width, in
// the control's font and style (0 when it fits, and for other controls).
int CaptionShortfall(const QWidget* control, int width);

// A font of the design: family and height in pixels.
QFont DesignFont(const QString& family, int pixelHeight);
