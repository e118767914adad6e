/*
 * Builds the black, borderless preview dialog and closes it on a left click anywhere in it. Clicks
 * are recognised only in IsClick, with pressed_ shared across every source. It is fed by the
 * dialog's own mouse handlers and by an event filter on the scroll box, its viewport and the
 * picture. The global Form5 points at the dialog from construction until its destruction.
 */
#include "window/preview/TForm5.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

void MakeBlack(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TForm5::TForm5(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    Form5 = this;
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QString::fromUtf8("Podgląd"));
    setModal(true);
    MakeBlack(this);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the label keeps the picture's fixed size and the scroll area shows scroll
    // bars when the picture exceeds the viewport.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MakeBlack(ScrollBox1->viewport());

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    MakeBlack(Image1);
    Image1->setFixedSize(0, 0);
    ScrollBox1->setWidget(Image1);

    // The scroll box fills the window.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);

    for (QObject* clickable : {static_cast<QObject*>(ScrollBox1),
                               static_cast<QObject*>(ScrollBox1->viewport()), static_cast<QObject*>(Image1)})
        clickable->installEventFilter(this);
}

TForm5::~TForm5() {
    // Cleared only while it still points here, so a newer preview's pointer is not lost.
    if (Form5 == this)
        Form5 = nullptr;
}

void TForm5::SetPicture(const QPixmap& picture) {
    Image1->setPixmap(picture);
    // Uses the device-independent size: a 2000×1000 pixmap with device pixel ratio 2 takes
    // 1000×500.
    Image1->setFixedSize(picture.isNull() ? QSize(0, 0) : picture.deviceIndependentSize().toSize());
}

void TForm5::FormClick() {
    close();
}

bool TForm5::IsClick(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool click = pressed_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        pressed_ = false;
        return click;
    }
    return false;
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (IsClick(event)) {
        FormClick();
        // Returning true stops the closing release from reaching the watched child.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm5::mousePressEvent(QMouseEvent* event) {
    IsClick(event);
    QDialog::mousePressEvent(event);
}

void TForm5::mouseReleaseEvent(QMouseEvent* event) {
    if (IsClick(event)) {
        FormClick();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
