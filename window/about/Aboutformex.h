#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QEvent;
class QFrame;
class QLabel;

// The about window: product, author, a mail link and a web link on a translucent blue borderless panel,
// centred over the main window. A click anywhere but on the links closes it.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    // This program's own details shown in the window.
    static const QString AuthorName;
    static const QString AuthorMail;
    static const QString WebPageShown; // the page's address without its scheme
    static const QString WebPageUrl;
    static const QString LegalNotice;

    explicit TForm2(QWidget* mainWindow = nullptr);
    ~TForm2() override;

    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;

    void FormClick();
    void Label4Click();
    void Label5Click();
    void Label4MouseEnter(QLabel* sender);
    void Label4MouseLeave(QLabel* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* AddLabel(const QString& text, int top, int pixelSize, bool bold, const QColor& color);
    void PlaceOver(QWidget* mainWindow);
};

// The about window while it exists, else null.
extern TForm2* Form2;

// Creates the about window over the main window, shows it modally and destroys it when it closes.
void ShowAboutWindow(QWidget* mainWindow);
