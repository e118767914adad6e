/*
 * Lists, for each descendant of a root widget, the captions that the widget's own font makes wider
 * than their room, each as "name "text": needs N, has M". The room is taken from where the style
 * places the text: the contents rect of a check box or radio button, a push button's contents less
 * any icon, a label's contents less its margins, a group box from its title's left edge to the
 * widget's right edge, each tab's rect, and each header section less its margins. Empty captions
 * and all other widget kinds are never reported.
 */
#pragma once

// Captions that the font in use does not fit into their control: the text's width against the room the
// style gives the text inside the control.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

inline QStringList ClippedCaptions(const QWidget* root) {
    QStringList clipped;
    // needed is measured with w's own font, so a substituted font changes the result; text exactly
    // as wide as its room passes.
    auto check = [&](const QWidget* w, const QString& text, int room) {
        const int needed = w->fontMetrics().horizontalAdvance(text);
        if (!text.isEmpty() && needed > room)
            clipped << QStringLiteral("%1 \"%2\": needs %3, has %4")
                           .arg(w->objectName(), text)
                           .arg(needed)
                           .arg(room);
    };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        // Check boxes and radio buttons are picked out before push buttons because all three are
        // QAbstractButton.
        if (const auto* box = qobject_cast<const QAbstractButton*>(w);
            box && (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))) {
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = box->text();
            const auto element = qobject_cast<const QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                                   : QStyle::SE_RadioButtonContents;
            check(w, box->text(), w->style()->subElementRect(element, &option, w).width());
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = button->text();
            // An icon takes its width plus 4 pixels out of the contents: a 16 pixel icon in 80
            // pixels of contents leaves 60.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(w, button->text(),
                  w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w).width() - icon);
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            check(w, label->text(), label->contentsRect().width() - 2 * label->margin());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(w);
            option.text = group->title();
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect title =
                w->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w);
            // The title may run on to the box's right edge, not only to the right edge of the
            // label rect.
            check(w, group->title(), w->width() - title.left());
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(w, tabs->tabText(i), tabs->tabRect(i).width());
        } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            // The header margin is taken on both sides of each section.
            const int margin = 2 * w->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w);
            for (int i = 0; i < header->count(); ++i)
                check(w, header->model()->headerData(i, header->orientation()).toString(),
                      header->sectionSize(i) - margin);
        }
    }
    return clipped;
}
