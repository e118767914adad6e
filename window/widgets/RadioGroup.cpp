/*
 * Builds a group box of radio buttons in a grid, each button's id equal to its item index. The
 * group's idClicked is forwarded as Click, and setChecked does not emit it.
 */
#include "window/widgets/RadioGroup.h"

#include "window/widgets/DesignLook.h"

#include <QGridLayout>
#include <algorithm>

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), Buttons(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(0);
    // Rows are the item count divided by columns, rounded up: 5 items in 2 columns give 3 rows, so
    // items 0–2 fill column 0 and items 3–4 fill column 1.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        Buttons->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    connect(Buttons, &QButtonGroup::idClicked, this, [this] { Q_EMIT Click(); });
}

void RadioGroup::SetItemIndex(int index) {
    if (index < 0 || index >= ItemCount()) {
        // Exclusivity is off while unchecking, because an exclusive group keeps one button
        // checked.
        Buttons->setExclusive(false);
        for (auto* button : Buttons->buttons())
            button->setChecked(false);
        Buttons->setExclusive(true);
        return;
    }
    Buttons->button(index)->setChecked(true);
}

void RadioGroup::GrowToFitItems() {
    // The items get their widths from the group's layout, so the layout is asked after each step.
    for (int step = 0; step < 8; ++step) {
        layout()->invalidate();
        layout()->activate();
        int lack = CaptionShortfall(this, width());
        for (QAbstractButton* button : Buttons->buttons())
            lack = std::max(lack, CaptionShortfall(button, button->width()));
        if (lack == 0)
            return;
        resize(width() + lack, height());
    }
}
