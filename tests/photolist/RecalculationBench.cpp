// Times a recalculation of 100,000 entries and the list commands over them; run by hand
// (build/tests/photolist/recalculation_bench), not by ctest. The goal is well under a second per
// recalculation.
#include "photolist/ListEditing.h"
#include "photolist/PhotoRecord.h"
#include "photolist/Recalculation.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace zorvanta;

namespace {

// Gives elapsed milliseconds as a fraction, measured on the monotonic steady_clock so clock
// adjustments can't skew a timing.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    constexpr int kEntries = 100000;
    PhotoListModel list;
    // Widths cycle through 4000 to 4006 with i % 7, so recalculation sees varied records rather
    // than one repeated value.
    for (int i = 0; i < kEntries; ++i) {
        list.items.push_back(ComposePhotoRecord(
            "/home/user/Pictures/holiday/IMG_" + std::to_string(i) + ".JPG", 4000 + i % 7, 3000, 100, 75));
    }
    list.selected.assign(list.items.size(), false);
    list.focused = kEntries / 2;
    ResizeValues values;
    values.targetWidth = 800;
    values.targetHeight = 600;
    // Each round flips keepProportions, so both settings are timed, one of them twice.
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        RecalculatePhotoList(list, values);
        std::printf("recalculation of %d entries: %.1f ms\n", kEntries, MillisecondsSince(start));
        values.keepProportions = !values.keepProportions;
    }
    // Leaving row 0 unselected lets MoveSelectedUp shift the other 99,999 rows, since a selected
    // first row would block it; RemoveSelected then removes them.
    list.selected.assign(list.items.size(), true);
    list.selected[0] = false;
    const auto start = std::chrono::steady_clock::now();
    MoveSelectedUp(list);
    RemoveSelected(list);
    std::printf("move up and remove of %d entries: %.1f ms\n", kEntries - 1, MillisecondsSince(start));
    return 0;
}
