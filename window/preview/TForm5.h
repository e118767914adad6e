#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QScrollArea;

// The full-screen preview window: borderless, black, caption "Podgląd". The scroll box ScrollBox1 fills it;
// inside it the picture Image1 sits at the top-left corner at the picture's own size, with scroll bars when
// it is larger than the window. A click on the window, the scroll box or the picture closes it (FormClick).
// Made for one showing, modal, and destroyed after it.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    QScrollArea* ScrollBox1;
    QLabel* Image1;

    // Shows a copy of the picture at its own size (an empty picture gives an empty, all-black window).
    void SetPicture(const QPixmap& picture);
    void FormClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A click is a left press and its release on the window; a release alone (the end of the click that
    // opened the window) is not one.
    bool pressed_ = false;
    bool IsClick(QEvent* event);
};

// The full-screen preview window while it exists.
inline TForm5* Form5 = nullptr;
