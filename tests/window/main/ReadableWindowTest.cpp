// The main window for everyone: every input control tells a screen reader what it is, and the text in the
// designed light fields and list stays readable whatever palette the desktop gives (a dark one included).
#include "i18n/Translation.h"
#include "tests/window/main/MainWindowAtFirstStart.h"
#include "window/main/TForm1.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/DesignLook.h"
#include "window/widgets/ListBox.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString AccessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the area has against the background: the ink of the text drawn
// there (the core of a glyph's stroke is drawn in the full text colour).
double InkContrast(const QImage& image, const QRect& area, const QColor& background) {
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, Contrast(image.pixelColor(x, y), background));
    return best;
}

// A palette like the dark themes of the desktops (Adwaita dark, Breeze dark): light text on dark ground.
QPalette DarkPalette() {
    QPalette dark;
    const QColor ground(0x30, 0x30, 0x30), base(0x24, 0x24, 0x24), text(0xee, 0xee, 0xec);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, ground);
        dark.setColor(group, QPalette::Button, ground);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, ground);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(group, role, text);
    }
    dark.setColor(QPalette::Disabled, QPalette::Window, ground);
    dark.setColor(QPalette::Disabled, QPalette::Button, ground);
    dark.setColor(QPalette::Disabled, QPalette::Base, ground);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x91, 0x91, 0x91));
    return dark;
}

} // namespace

class ReadableWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    QWidget* Control(const QString& name) { return form->findChild<QWidget*>(name); }

private Q_SLOTS:
    void init() {
        form = OpenMainWindowAtFirstStart();
        QVERIFY(form->isActiveWindow());
    }
    void cleanup() {
        form.reset();
        QApplication::setPalette(QPalette());
    }

    // Each control is named after the caption a sighted user reads for it, and the label it is read from
    // is its label for the screen reader too; the control itself takes the focus (a spin box's inner field
    // hands it on), so the name is what the reader says on entering it. The two width fields and the two
    // height fields are told apart by the size mode they belong to.
    void namesFromCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label"); // the label control, if any
        QTest::addColumn<int>("tab");
        QTest::newRow("Edit1") << Utf8("Szer (Podane wymiary)") << "Label1" << 0;
        QTest::newRow("Edit2") << Utf8("Wys (Podane wymiary)") << "Label2" << 0;
        QTest::newRow("Edit3") << Utf8("Szer (Procent oryginału)") << "Label7" << 0;
        QTest::newRow("Edit7") << Utf8("Wys (Procent oryginału)") << "Label8" << 0;
        // Qt on Linux names a combo box by its value and leaves saying what it is to its label.
        QTest::newRow("ComboBox1") << Utf8("Format :") << "Label3" << 1;
        QTest::newRow("UpDown4") << Utf8("Jakość") << "Label9" << 1;
        QTest::newRow("Edit6") << Utf8("Dopis do nowych naz plików") << "Label5" << 1;
        QTest::newRow("Edit5") << Utf8("Katalog zapisu") << "Label4" << 1;
        QTest::newRow("BitBtn5") << Utf8("Wybierz katalog") << QString() << 1;
        QTest::newRow("LListBox1") << QString::fromStdString(zorvanta::Polish("Photo list")) << QString()
                                   << 0;
    }
    void namesFromCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(int, tab);
        QWidget* control = Control(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        const auto labels = face->relations(QAccessible::Label);
        if (!label.isEmpty()) {
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->object(), Control(label));
        }
        const bool namedByLabel = qobject_cast<QComboBox*>(control);
        QCOMPARE(namedByLabel ? labels.first().first->text(QAccessible::Name) : AccessibleName(control),
                 name);

        form->PageControl1->setCurrentIndex(tab);
        control->setEnabled(true); // the percent fields start disabled
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // Whatever control the Tab key reaches, on either tab, has a name.
    void everyControlTheKeyboardReachesIsNamed() {
        QStringList unnamed;
        for (int tab = 0; tab < form->PageControl1->count(); ++tab) {
            form->PageControl1->setCurrentIndex(tab);
            for (QWidget* widget : form->findChildren<QWidget*>()) {
                while (widget->focusProxy()) // what takes the focus in its place
                    widget = widget->focusProxy();
                if (!widget->isVisibleTo(form.get()) || !(widget->focusPolicy() & Qt::TabFocus) ||
                    !widget->isEnabled())
                    continue;
                const QString name = AccessibleName(widget);
                if (name.isEmpty())
                    unnamed << widget->objectName() + QLatin1Char('/') + widget->metaObject()->className();
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // Under a dark desktop palette the designed light fields and the list keep their colours, and their
    // text, in every state, keeps a contrast of at least 4.5:1 on them: in the palette the controls draw
    // with and in the pixels they draw.
    void fieldsReadOnADarkPalette() {
        form.reset();
        QApplication::setPalette(DarkPalette());
        form = OpenMainWindowAtFirstStart();
        const quint32 cyan = 0x00FFFFF4, pink = 0x00F2F2FF;
        const std::pair<const char*, quint32> fields[] = {
            {"Edit1", cyan},     {"Edit2", cyan},   {"Edit3", pink}, {"Edit7", pink},
            {"ComboBox1", cyan}, {"UpDown4", pink}, {"Edit6", cyan}, {"Edit5", cyan},
        };
        form->Edit5->setText(QStringLiteral("/home/ola/Zdjęcia/"));
        for (const auto& [name, bgr] : fields) {
            QWidget* field = Control(QString::fromLatin1(name));
            const QColor background = ColorFromBgr(bgr);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                const QPalette& palette = field->palette();
                QCOMPARE(palette.color(group, QPalette::Base), background);
                for (auto [text, ground] : {std::pair{QPalette::Text, QPalette::Base},
                                            std::pair{QPalette::ButtonText, QPalette::Button}}) {
                    const double contrast =
                        Contrast(palette.color(group, text), palette.color(group, ground));
                    QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1, group %2, role %3: %4:1")
                                                             .arg(name)
                                                             .arg(group)
                                                             .arg(text)
                                                             .arg(contrast)));
                }
            }
            form->PageControl1->setCurrentWidget(field->parentWidget());
            for (bool enabled : {true, false}) {
                field->setEnabled(enabled);
                const QImage picture = field->grab().toImage();
                // The text stands at the left, clear of the frame and of the arrows' separator.
                const QRect text(3, 3, 24, field->height() - 6);
                const double ink = InkContrast(picture, text, picture.pixelColor(text.topLeft()));
                QVERIFY2(ink >= 4.5, qPrintable(QStringLiteral("%1 (%2): text drawn at %3:1")
                                                    .arg(name, enabled ? "enabled" : "disabled")
                                                    .arg(ink)));
            }
        }
        // The empty list's hint.
        QCoreApplication::processEvents();
        const QImage list = form->LListBox1->viewport()->grab().toImage();
        const QColor listColour = ColorFromBgr(0x00FDFFFD);
        QCOMPARE(list.pixelColor(1, 1), listColour);
        const double hint = InkContrast(list, list.rect(), listColour);
        QVERIFY2(hint >= 4.5, qPrintable(QStringLiteral("the empty list's hint: %1:1").arg(hint)));
    }
};

int main(int argc, char** argv) {
    ZorvantaApplication application(argc, argv);
    ReadableWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ReadableWindowTest.moc"
