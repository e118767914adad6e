/*
 * Exercises the list-editing helpers on a PhotoListModel, which holds item strings, a parallel
 * selected vector, a focused row and a top row. The operations tested are exchanging two rows,
 * moving the selected rows up or down, removing the selected rows and sorting. Small helpers build
 * a five-entry list from chosen rows and read the selection back as row numbers. Each test can
 * then compare items, selection and focus after every step.
 */
#include "photolist/ListEditing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace zorvanta;

namespace {

// Sizes selected to match the five items before marking rows, so every row passed in must lie in
// 0..4.
PhotoListModel FiveEntries(std::vector<int> selectedRows, int focused) {
    PhotoListModel list;
    list.items = {"e0", "e1", "e2", "e3", "e4"};
    list.selected.assign(5, false);
    for (int row : selectedRows) {
        list.selected[row] = true;
    }
    list.focused = focused;
    return list;
}

// Turns the flag vector into ascending row numbers, so a whole selection compares in one
// EXPECT_EQ.
std::vector<int> SelectedRows(const PhotoListModel& list) {
    std::vector<int> rows;
    for (size_t i = 0; i < list.selected.size(); ++i) {
        if (list.selected[i]) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

// Compares byte by byte after std::tolower; the cast to unsigned char keeps bytes above 127 valid
// arguments for std::tolower.
bool CaseInsensitiveLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

// Swapping rows 1 and 2 drops both marks, so only row 4 stays selected, and the focus on e1
// follows it to row 2. The second exchange touches neither row 2 nor its item, so the focus stays.
TEST(ListEditing, ExchangeUnmarksBothAndCarriesTheFocus) {
    PhotoListModel list = FiveEntries({1, 2, 4}, 1);
    ExchangeItems(list, 1, 2);
    EXPECT_EQ(list.items, (std::vector<std::string>{"e0", "e2", "e1", "e3", "e4"}));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{4}));
    EXPECT_EQ(list.focused, 2);
    ExchangeItems(list, 3, 4);
    EXPECT_EQ(list.focused, 2);
}

// Unlike ExchangeItems, a move keeps the moved items selected: rows 2 and 3 become 1 and 2, then 0
// and 1. The third call fails because row 0 is selected, and it leaves items, marks and focus as
// they were.
TEST(ListEditing, MoveUpTwiceThenBlocked) {
    PhotoListModel list = FiveEntries({2, 3}, 3);
    EXPECT_TRUE(MoveSelectedUp(list));
    EXPECT_EQ(list.items, (std::vector<std::string>{"e0", "e2", "e3", "e1", "e4"}));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.focused, 2); // the focus travelled with e3
    EXPECT_TRUE(MoveSelectedUp(list));
    EXPECT_EQ(list.items, (std::vector<std::string>{"e2", "e3", "e0", "e1", "e4"}));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.focused, 1);
    const PhotoListModel before = list;
    EXPECT_FALSE(MoveSelectedUp(list));
    EXPECT_EQ(list.items, before.items);
    EXPECT_EQ(list.selected, before.selected);
    EXPECT_EQ(list.focused, before.focused);
}

// e3 moves to row 4 and e1 to row 2, and their marks go with them.
TEST(ListEditing, MoveDownRunsFromTheBottom) {
    PhotoListModel list = FiveEntries({1, 3}, 0);
    EXPECT_TRUE(MoveSelectedDown(list));
    EXPECT_EQ(list.items, (std::vector<std::string>{"e0", "e2", "e1", "e4", "e3"}));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{2, 4}));
    EXPECT_EQ(list.focused, 0);           // an unselected focused row that no exchange touched stays
    EXPECT_FALSE(MoveSelectedDown(list)); // the last entry is selected now
    EXPECT_EQ(list.items, (std::vector<std::string>{"e0", "e2", "e1", "e4", "e3"}));
}

TEST(ListEditing, MoveGuards) {
    // First entry selected blocks up even for the others; last entry blocks down; nothing selected; one
    // entry.
    PhotoListModel up = FiveEntries({0, 3}, 3);
    // A blocked move changes nothing at all, so row 3 still holds e3 even though it alone could
    // have moved.
    EXPECT_FALSE(MoveSelectedUp(up));
    EXPECT_EQ(up.items[3], "e3");
    PhotoListModel down = FiveEntries({1, 4}, 1);
    EXPECT_FALSE(MoveSelectedDown(down));
    EXPECT_EQ(down.items[1], "e1");
    PhotoListModel none = FiveEntries({}, 2);
    EXPECT_FALSE(MoveSelectedUp(none));
    EXPECT_FALSE(MoveSelectedDown(none));
    PhotoListModel single;
    single.items = {"only"};
    single.selected = {true};
    single.focused = 0;
    EXPECT_FALSE(MoveSelectedUp(single));
    EXPECT_FALSE(MoveSelectedDown(single));
    // A default model with no items also counts as having nothing to move.
    PhotoListModel empty;
    EXPECT_FALSE(MoveSelectedUp(empty));
    EXPECT_FALSE(MoveSelectedDown(empty));
}

TEST(ListEditing, RemoveSelected) {
    PhotoListModel nothing = FiveEntries({}, 2);
    EXPECT_EQ(RemoveSelected(nothing), 0);
    EXPECT_EQ(nothing.items.size(), 5u);
    EXPECT_EQ(nothing.focused, 2);

    // Removing every row leaves focus at -1 and resets top from 3 to 0, as no row is left to point
    // at.
    PhotoListModel all = FiveEntries({0, 1, 2, 3, 4}, 4);
    all.top = 3;
    EXPECT_EQ(RemoveSelected(all), 5);
    EXPECT_TRUE(all.items.empty());
    EXPECT_TRUE(all.selected.empty());
    EXPECT_EQ(all.focused, -1);
    EXPECT_EQ(all.top, 0);

    // With rows 0 and 2 gone, e3 shifts from row 3 to row 1 and the focus shifts with it.
    PhotoListModel some = FiveEntries({0, 2}, 3);
    EXPECT_EQ(RemoveSelected(some), 2);
    EXPECT_EQ(some.items, (std::vector<std::string>{"e1", "e3", "e4"}));
    EXPECT_EQ(SelectedRows(some), std::vector<int>{});
    EXPECT_EQ(some.focused, 1); // still on e3

    // The focus was on e4, which is removed; it lands on row 2, the last of the three rows left.
    PhotoListModel focusGone = FiveEntries({3, 4}, 4);
    EXPECT_EQ(RemoveSelected(focusGone), 2);
    EXPECT_EQ(focusGone.focused, 2); // its row number, within the shortened list
}

// The comparator sees the whole record text, tags included, so the order follows the path after
// the shared <n> prefix; /c/Foto/B, for example, sorts between /c/Foto/a and /c/Foto/c. Sorting
// clears every mark but keeps focus and top as row numbers, which now point at other items.
TEST(ListEditing, SortByWholeTextCaseInsensitively) {
    PhotoListModel list;
    list.items = {"<n>/d/b/a.jpg</n>",    "<n>/c/z/c.jpg</n>",    "<n>/c/a/z.jpg</n>",
                  "<n>/c/Foto/c.jpg</n>", "<n>/c/Foto/B.jpg</n>", "<n>/c/Foto/a.jpg</n>"};
    list.selected = {true, false, true, false, false, false};
    list.focused = 4;
    list.top = 2;
    SortPhotoList(list, CaseInsensitiveLess);
    EXPECT_EQ(list.items,
              (std::vector<std::string>{"<n>/c/a/z.jpg</n>", "<n>/c/Foto/a.jpg</n>", "<n>/c/Foto/B.jpg</n>",
                                        "<n>/c/Foto/c.jpg</n>", "<n>/c/z/c.jpg</n>", "<n>/d/b/a.jpg</n>"}));
    EXPECT_EQ(SelectedRows(list), std::vector<int>{});
    EXPECT_EQ(list.focused, 4);
    EXPECT_EQ(list.top, 2);
}
