#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

// A titled group of radio buttons, one of which is the selected item (`ItemIndex`, -1 for none), laid out
// in the given number of columns, filled column by column.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr);

    int ItemIndex() const { return Buttons->checkedId(); }
    // Selects the item (-1 clears the selection) without emitting Click.
    void SetItemIndex(int index);
    int ItemCount() const { return static_cast<int>(Buttons->buttons().size()); }
    QRadioButton* Item(int index) const { return static_cast<QRadioButton*>(Buttons->button(index)); }

    // Grows the group to the right until its title and every item's caption fit in the font in use.
    void GrowToFitItems();

    QButtonGroup* Buttons;

Q_SIGNALS:
    // The user chose an item.
    void Click();
};
