/*
 * Drives the about window TForm2 through Qt Test: its fixed size, centring over a parent, label
 * fonts, colours and bevels, hovering and clicking its links, closing on any other click, and the
 * modal ShowAboutWindow that leaves the global Form2 null once it returns. Links never reach a
 * real browser or mail program. For the whole run, mailto and https URLs are routed to the Open
 * slot of a UrlCatcher, and each test starts with its list empty.
 */
#include "window/about/Aboutformex.h"
#include "window/widgets/DesignLook.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Catches the links the about window hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Every URL opened while the handlers are set, in the order they were opened; init empties it
    // before each test.
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices invokes this by name, so it must stay a slot called Open that takes one
    // const QUrl&.
    void Open(const QUrl& url) { urls << url; }
};

class AboutformexTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the handlers registered in initTestCase always have a
    // receiver.
    UrlCatcher catcher;

    // Sends the event straight to the label without moving the real pointer, so each hover
    // reaction can be checked as soon as the call returns.
    static void Hover(QLabel* label, bool enter) {
        if (enter) {
            QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(label, &event);
        } else {
            QEvent event(QEvent::Leave);
            QCoreApplication::sendEvent(label, &event);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // Registered once for the run and unset in cleanupTestCase, so no handler is left pointing
        // at the catcher.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    }
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    void init() { catcher.urls.clear(); }

    // 0x00CC8A00 splits into red 0x00 in the lowest byte, green 0x8A next and blue 0xCC above
    // them; 0x000000FF is pure red.
    void ColourIsBlueGreenRedReadFromTheHighByteDown() {
        QCOMPARE(ColorFromBgr(0x00CC8A00), QColor(0x00, 0x8A, 0xCC));
        QCOMPARE(ColorFromBgr(0x000000FF), QColor(Qt::red));
    }

    void WindowLooksAsDesigned() {
        QWidget mainWindow;
        // With this 809 by 601 window at (400, 300), the 350 by 210 form is expected at (629,
        // 495), because 459 / 2 = 229 and 391 / 2 = 195.
        mainWindow.setGeometry(400, 300, 809, 601);
        TForm2 form(&mainWindow);
        // While the form exists, the global Form2 points at it.
        QCOMPARE(Form2, &form);
        QCOMPARE(form.size(), QSize(350, 210));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.windowTitle(), QStringLiteral("o programie"));
        QCOMPARE(form.windowOpacity(), 190 / 255.0);
        // Centred over the main window's outer rectangle, halves truncated.
        QCOMPARE(form.pos(), QPoint(400 + (809 - 350) / 2, 300 + (601 - 210) / 2));
        QCOMPARE(form.Panel1->geometry(), QRect(0, 0, 350, 210));

        struct Expected {
            QLabel* label;
            QString text;
            int top;
            int pixelSize;
            bool bold;
            QColor color;
            bool hand;
        };
        // The two links are the yellow labels with a hand cursor, and the rows are listed from top
        // to bottom.
        const Expected labels[] = {
            {form.Label1, QStringLiteral("Zorvanta v1.0.9"), 16, 19, true, Qt::white, false},
            {form.Label2, QStringLiteral("Autor programu :"), 56, 12, false, Qt::white, false},
            {form.Label3, TForm2::AuthorName, 80, 12, false, Qt::white, false},
            {form.Label4, TForm2::AuthorMail, 96, 12, false, Qt::yellow, true},
            {form.Label7, QStringLiteral("Opis programu :"), 128, 12, false, Qt::white, false},
            {form.Label5, TForm2::WebPageShown, 144, 12, false, Qt::yellow, true},
            {form.Label6, TForm2::LegalNotice, 176, 11, false, Qt::white, false},
        };
        for (const Expected& e : labels) {
            QCOMPARE(e.label->text(), e.text);
            QCOMPARE(e.label->y(), e.top);
            // Each label is centred on the 350 pixel panel, within one pixel of x = 175.
            QVERIFY(qAbs(e.label->geometry().center().x() - 175) <= 1);
            QVERIFY(e.label->width() <= 350);
            QCOMPARE(e.label->font().family(), QStringLiteral("Verdana"));
            QCOMPARE(e.label->font().pixelSize(), e.pixelSize);
            QCOMPARE(e.label->font().bold(), e.bold);
            QCOMPARE(e.label->palette().color(QPalette::WindowText), e.color);
            QCOMPARE(e.label->cursor().shape() == Qt::PointingHandCursor, e.hand);
        }

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage image = form.grab().toImage();
        const QColor blue(0x00, 0x8A, 0xCC);
        // (10, 10) lies inside both bevels, so it shows the plain panel colour, which is the same
        // blue as in the colour test.
        QCOMPARE(image.pixelColor(10, 10), blue);
        // The double bevel: raised outside (light, then dark at the far edge), lowered inside.
        QVERIFY(image.pixelColor(0, 5).lightness() > blue.lightness());
        QVERIFY(image.pixelColor(349, 5).lightness() < blue.lightness());
        QVERIFY(image.pixelColor(1, 5).lightness() < blue.lightness());
        QVERIFY(image.pixelColor(348, 5).lightness() > blue.lightness());
    }

    void StaysOnTheDesktopNearItsTopLeftCorner() {
        QWidget mainWindow;
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        // Centring 350 by 210 over this 200 by 100 window would put the form 75 pixels left of and
        // 55 pixels above the desktop's corner; it is expected at the corner instead.
        mainWindow.setGeometry(desktop.left(), desktop.top(), 200, 100);
        TForm2 form(&mainWindow);
        QCOMPARE(form.pos(), desktop.topLeft());
    }

    void LinksAreHandedToTheDesktopAndUnderlinedWhileHovered() {
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Only the hovered link underlines, and leaving it removes the underline without making
        // the font bold.
        Hover(form.Label5, true);
        QVERIFY(form.Label5->font().underline());
        QVERIFY(!form.Label4->font().underline());
        Hover(form.Label5, false);
        QVERIFY(!form.Label5->font().underline());
        QVERIFY(!form.Label5->font().bold());

        // The catcher receives the mail URL and then the web URL, in click order.
        QTest::mouseClick(form.Label4, Qt::LeftButton);
        QTest::mouseClick(form.Label5, Qt::LeftButton);
        QCOMPARE(catcher.urls,
                 (QList<QUrl>{QUrl(QStringLiteral("mailto:zorvanta@example.org?subject=temacik")),
                              QUrl(QStringLiteral("https://zorvanta.example.org/"))}));
        QVERIFY(form.isVisible()); // a link leaves the window open
    }

    void ClickOutsideTheLinksCloses_data() {
        // One row per widget that is not a link, the form itself included.
        QTest::addColumn<QString>("target");
        for (const char* name : {"Form2", "Panel1", "Label1", "Label2", "Label3", "Label6", "Label7"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void ClickOutsideTheLinksCloses() {
        QFETCH(QString, target);
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // findChild looks the widget up by object name, so each row's name must match an object
        // name on the form.
        QWidget* widget = target == QLatin1String("Form2") ? &form : form.findChild<QWidget*>(target);
        QVERIFY(widget);
        // The form itself is covered by its panel; its own handler is reached directly.
        if (widget == &form)
            form.FormClick();
        else
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!form.isVisible());
        QVERIFY(catcher.urls.isEmpty());
    }

    void ShowAboutWindowRunsModallyAndDestroysTheWindow() {
        QWidget mainWindow;
        mainWindow.setGeometry(100, 100, 800, 600);
        mainWindow.show();
        for (int round = 0; round < 2; ++round) {
            TForm2* seen = nullptr;
            bool underlined = true;
            // A zero timer fires once the modal loop inside ShowAboutWindow is running, so it sees
            // the window while it is shown; clicking a plain label closes the window and lets the
            // call return.
            QTimer::singleShot(0, [&] {
                seen = qobject_cast<TForm2*>(QApplication::activeModalWidget());
                QVERIFY(seen);
                underlined = seen->Label5->font().underline();
                Hover(seen->Label5, true); // a new window starts without underline again
                QTest::mouseClick(seen->Label2, Qt::LeftButton);
            });
            ShowAboutWindow(&mainWindow);
            QVERIFY(seen);
            QVERIFY(!underlined);
            // The window is destroyed and Form2 reset in both rounds, so the second round checks a
            // window built afresh.
            QCOMPARE(Form2, nullptr);
            mainWindow.move(300, 200); // the next showing is centred over the window where it is now
        }
    }
};

// Generates main with a QApplication, which the windows and QDesktopServices need.
QTEST_MAIN(AboutformexTest)
#include "AboutformexTest.moc"
