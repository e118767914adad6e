/*
 * Paints a black widget with its picture centred at the picture's device-independent size, and
 * turns a left press followed by a left release inside the widget into one Clicked signal;
 * SetPicture stores the picture and schedules a repaint.
 */
#include "window/widgets/PreviewImage.h"

#include <QMouseEvent>
#include <QPainter>

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // Opaque painting holds because paintEvent fills every pixel black before drawing the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewImage::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PreviewImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture_.isNull())
        return;
    const QSize size = picture_.deviceIndependentSize().toSize();
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, picture_);
}

void PreviewImage::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void PreviewImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        Q_EMIT Clicked();
}
