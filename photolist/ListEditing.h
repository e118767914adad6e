#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zorvanta {

// The photo list as the list control holds it: the entry texts in display order, one selection mark per
// row, the focused row (the list's current entry, -1 when the list is empty) and the first visible row.
// The window keeps its list widget in step with this model around each command.
struct PhotoListModel {
    std::vector<std::string> items;
    std::vector<bool> selected; // one mark per row, same size as items
    int focused = -1;
    int top = 0;
};

// The list control's exchange of two rows: the texts swap, both rows end unmarked, and the focus, when it
// stood on one of the two, moves with its text to the other row. Other rows keep marks and texts.
void ExchangeItems(PhotoListModel& list, int i, int j);

// Sorts once, ascending, by the whole entry texts with the given comparison (the window passes its
// locale's case-insensitive collation); entries that compare equal keep their order. Afterwards no row is
// selected; the focused and first visible row numbers stay as they were (they belong to row positions).
void SortPhotoList(PhotoListModel& list,
                   const std::function<bool(const std::string&, const std::string&)>& less);

// Removes every selected entry, from the last to the first; no row is selected afterwards. The focus
// follows its entry when that stays, otherwise it keeps its row number, within the shortened list.
// Returns the number of entries removed.
int RemoveSelected(PhotoListModel& list);

// Moves every run of selected entries one row up (down). Does nothing unless an entry is selected, the list
// has two entries or more and the first (last) entry is not selected. Each selected row from the top
// (bottom) on is exchanged with the row above (below), which is then marked selected; the focus travels
// only through the exchanges. Returns whether the list changed.
bool MoveSelectedUp(PhotoListModel& list);
bool MoveSelectedDown(PhotoListModel& list);

} // namespace zorvanta
