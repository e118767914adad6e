#include "photolist/ListEditing.h"

#include <algorithm>

namespace zorvanta {

namespace {

bool AnySelected(const PhotoListModel& list) {
    return std::find(list.selected.begin(), list.selected.end(), true) != list.selected.end();
}

// Rows past the end of selected (a window that forgot to keep the marks in step) count as unmarked.
void FitMarks(PhotoListModel& list) {
    list.selected.resize(list.items.size(), false);
}

} // namespace

void ExchangeItems(PhotoListModel& list, int i, int j) {
    FitMarks(list);
    const int count = static_cast<int>(list.items.size());
    if (i < 0 || j < 0 || i >= count || j >= count) {
        return;
    }
    std::swap(list.items[i], list.items[j]);
    list.selected[i] = false;
    list.selected[j] = false;
    if (list.focused == i) {
        list.focused = j;
    } else if (list.focused == j) {
        list.focused = i;
    }
}

void SortPhotoList(PhotoListModel& list,
                   const std::function<bool(const std::string&, const std::string&)>& less) {
    std::stable_sort(list.items.begin(), list.items.end(), less);
    list.selected.assign(list.items.size(), false);
}

int RemoveSelected(PhotoListModel& list) {
    FitMarks(list);
    const int before = static_cast<int>(list.items.size());
    int focused = list.focused;
    bool focusedRemoved = false;
    std::vector<std::string> kept;
    kept.reserve(list.items.size());
    for (int i = 0; i < before; ++i) {
        if (!list.selected[i]) {
            kept.push_back(std::move(list.items[i]));
            continue;
        }
        if (i < list.focused) {
            --focused;
        } else if (i == list.focused) {
            focusedRemoved = true;
        }
    }
    // Built in one pass rather than erased row by row, so a long list is not shifted once per entry.
    list.items = std::move(kept);
    const int count = static_cast<int>(list.items.size());
    list.selected.assign(count, false);
    if (focusedRemoved) {
        focused = list.focused;
    }
    list.focused = count == 0 ? -1 : std::clamp(focused, 0, count - 1);
    list.top = count == 0 ? 0 : std::clamp(list.top, 0, count - 1);
    return before - count;
}

bool MoveSelectedUp(PhotoListModel& list) {
    FitMarks(list);
    if (!AnySelected(list) || list.items.size() < 2 || list.selected[0]) {
        return false;
    }
    for (int i = 1; i < static_cast<int>(list.items.size()); ++i) {
        if (list.selected[i]) {
            ExchangeItems(list, i, i - 1);
            list.selected[i - 1] = true;
        }
    }
    return true;
}

bool MoveSelectedDown(PhotoListModel& list) {
    FitMarks(list);
    if (!AnySelected(list) || list.items.size() < 2 || list.selected.back()) {
        return false;
    }
    for (int i = static_cast<int>(list.items.size()) - 2; i >= 0; --i) {
        if (list.selected[i]) {
            ExchangeItems(list, i, i + 1);
            list.selected[i + 1] = true;
        }
    }
    return true;
}

} // namespace zorvanta
