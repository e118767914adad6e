#pragma once

#include "photolist/ListEditing.h"

#include <QListWidget>
#include <optional>

// The photo list control. A QListWidget that behaves where it matters as the designed Windows list box:
//
// - Click is raised when the user changes the selection (a left click on an entry, or a key that moves the
//   current entry or the selection); changes made by code never raise it. A right click leaves the
//   selection alone (it only opens the popup menu). Shift+F10 opens the popup menu as the menu key does.
// - The whole list (texts, selection marks, focused row, first visible row) is read into the core's
//   PhotoListModel and put back from it; the commands that edit the list (sort, remove, move, replace
//   every text) work on the model, whose operations follow the designed control's exchange, replace and
//   remove semantics, and write it back once.
// - ItemIndex is the designed item index of this multiple-selection list: the row with the focus
//   rectangle, not the first selected row.
// - After a selection dragged with the mouse, Click is raised again on the release when the focus moved on
//   from the row pressed: the click follows the selection to where it settled.
// - While the list is empty it shows a quiet grey hint, in its own font, of the ways to add photos.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // The row with the focus rectangle (the entry the user clicked or reached with the keys last); 0 when
    // the list has entries but none was focused yet, as for a fresh Windows list box; -1 when empty.
    int ItemIndex() const;

    // The first visible row; 0 when the list is empty.
    int TopIndex() const;

    // The list as the core's model: every entry text (UTF-8), one selection mark per row, ItemIndex, and
    // TopIndex.
    zorvanta::PhotoListModel ListState() const;

    // Makes the list show the model: rows whose text differs are replaced in place (all of them when the
    // number of rows changes), the selection becomes exactly the model's marks, the focus rectangle goes
    // to model.focused (none when it is negative) and the first visible row to model.top (both clamped to
    // the list). The list's model announces the change once, for the whole list (dataChanged over every
    // row, or a reset when the number of rows changed); the list repaints once and raises no Click.
    void SetListState(const zorvanta::PhotoListModel& model);

Q_SIGNALS:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> rowAfterPress_; // the focused row a left press left, until its release
    bool hintPainted_ = false;         // whether the last paint showed the empty list's hint
};
