#include "window/about/Aboutformex.h"

#include "program/ProgramConstants.h"
#include "window/widgets/DesignLook.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <qdrawutil.h>

#include <algorithm>

TForm2* Form2 = nullptr;

const QString TForm2::AuthorName = QStringLiteral("Zespół Zorvanta");
const QString TForm2::AuthorMail = QStringLiteral("zorvanta@example.org");
const QString TForm2::WebPageShown = QStringLiteral("zorvanta.example.org");
const QString TForm2::WebPageUrl = QStringLiteral("https://zorvanta.example.org/");
const QString TForm2::LegalNotice = QStringLiteral("© 2024 Zespół Zorvanta. Wszelkie prawa zastrzeżone.");

namespace {

constexpr int FormWidth = 350;
constexpr int FormHeight = 210;
constexpr unsigned FormColor = 0x00CC8A00;
constexpr int Opacity = 190;

// The panel's thin double frame: a raised outer bevel round a lowered inner one.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& pal = palette();
        qDrawShadeRect(&painter, rect(), pal, false, 1);
        qDrawShadeRect(&painter, rect().adjusted(1, 1, -1, -1), pal, true, 1);
    }
};

} // namespace

TForm2::TForm2(QWidget* mainWindow) : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint) {
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("o programie"));
    setFixedSize(FormWidth, FormHeight);
    setWindowOpacity(Opacity / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromBgr(FormColor));
    // The bevels: a light and a dark edge of the panel's own blue.
    pal.setColor(QPalette::Light, ColorFromBgr(FormColor).lighter(170));
    pal.setColor(QPalette::Dark, ColorFromBgr(FormColor).darker(170));
    setPalette(pal);
    setAutoFillBackground(true);

    Panel1 = new BevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, FormWidth, FormHeight);
    Panel1->setAutoFillBackground(true);
    Panel1->installEventFilter(this);

    const QColor white = Qt::white;
    const QColor yellow = Qt::yellow;
    Label1 = AddLabel(QStringLiteral("%1 v%2").arg(zorvanta::ProductName, zorvanta::VersionText), 16, 19,
                      true, white);
    Label2 = AddLabel(QStringLiteral("Autor programu :"), 56, 12, false, white);
    Label3 = AddLabel(AuthorName, 80, 12, false, white);
    Label4 = AddLabel(AuthorMail, 96, 12, false, yellow);
    Label7 = AddLabel(QStringLiteral("Opis programu :"), 128, 12, false, white);
    Label5 = AddLabel(WebPageShown, 144, 12, false, yellow);
    Label6 = AddLabel(LegalNotice, 176, 11, false, white);
    const char* names[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"};
    QLabel* labels[] = {Label1, Label2, Label3, Label4, Label5, Label6, Label7};
    for (int i = 0; i < 7; ++i)
        labels[i]->setObjectName(QString::fromLatin1(names[i]));
    Label4->setCursor(Qt::PointingHandCursor);
    Label5->setCursor(Qt::PointingHandCursor);

    PlaceOver(mainWindow);
}

TForm2::~TForm2() {
    if (Form2 == this)
        Form2 = nullptr;
}

QLabel* TForm2::AddLabel(const QString& text, int top, int pixelSize, bool bold, const QColor& color) {
    auto* label = new QLabel(text, Panel1);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->adjustSize();
    // Centred on the window's vertical centre line, whatever the font's metrics.
    label->move(FormWidth / 2 - label->width() / 2, top);
    label->installEventFilter(this);
    return label;
}

void TForm2::PlaceOver(QWidget* mainWindow) {
    QRect over;
    if (mainWindow != nullptr)
        over = mainWindow->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->geometry();
    int left = over.left() + (over.width() - FormWidth) / 2;
    int top = over.top() + (over.height() - FormHeight) / 2;
    // Kept on the desktop past its top-left corner.
    QScreen* screen = mainWindow != nullptr ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect desktop = screen->virtualGeometry();
        left = std::max(left, desktop.left());
        top = std::max(top, desktop.top());
    }
    move(left, top);
}

void TForm2::FormClick() {
    reject();
}

void TForm2::Label4Click() {
    // Opened by the desktop's handler for the link, never run as a command.
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("mailto:") + AuthorMail + QStringLiteral("?subject=temacik")));
}

void TForm2::Label5Click() {
    QDesktopServices::openUrl(QUrl(WebPageUrl));
}

void TForm2::Label4MouseEnter(QLabel* sender) {
    QFont font = sender->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(true);
    sender->setFont(font);
}

void TForm2::Label4MouseLeave(QLabel* sender) {
    QFont font = sender->font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(false);
    sender->setFont(font);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    const bool isLink = watched == Label4 || watched == Label5;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        if (watched == Label4)
            Label4Click();
        else if (watched == Label5)
            Label5Click();
        else
            FormClick();
        return true;
    case QEvent::Enter:
        if (isLink)
            Label4MouseEnter(static_cast<QLabel*>(watched));
        break;
    case QEvent::Leave:
        if (isLink)
            Label4MouseLeave(static_cast<QLabel*>(watched));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FormClick();
    else
        QDialog::mouseReleaseEvent(event);
}

void ShowAboutWindow(QWidget* mainWindow) {
    TForm2 form(mainWindow);
    form.exec();
}
