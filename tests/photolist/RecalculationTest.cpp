/*
 * Tests that recalculation rewrites only the new width and height in stored record texts, from
 * each record's stored size and the resize values, and that recalculating a list also keeps only
 * the focused entry selected.
 */
#include "photolist/Recalculation.h"

#include "photolist/PhotoRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorvanta;

TEST(Recalculation, NewSizesFromStoredTextsOnly) {
    // The files do not exist: nothing is opened.
    std::vector<std::string> records = {
        ComposePhotoRecord("/none/a.jpg", 4000, 3000, 100, 75),
        ComposePhotoRecord("/none/b<1>.png", 1024, 768, 1, 1),
        ComposePhotoRecord("/none/100%.gif", 1500, 1500, 7, 7),
        "<n>/broken.jpg</n><w>x</w>",
    };
    ResizeValues values;
    values.keepProportions = false;
    // With proportions off, the default targets give every readable record 100x100; the record
    // whose width is not a number stays as it was, and the call returns 1.
    EXPECT_EQ(RecalculatePhotoRecords(records, values), 1u);
    EXPECT_EQ(records[0], ComposePhotoRecord("/none/a.jpg", 4000, 3000, 100, 100));
    EXPECT_EQ(records[1], ComposePhotoRecord("/none/b<1>.png", 1024, 768, 100, 100));
    EXPECT_EQ(records[3], "<n>/broken.jpg</n><w>x</w>");

    values.keepProportions = true;
    values.targetWidth = 300;
    values.targetHeight = 300;
    RecalculatePhotoRecords(records, values);
    // Keeping proportions fits 1024x768 into 300x300 as width 300 and height 768*300/1024 = 225.
    EXPECT_EQ(records[1], ComposePhotoRecord("/none/b<1>.png", 1024, 768, 300, 225));
    EXPECT_EQ(PathFromRecord(records[1]), "/none/b<1>.png");

    values.percentMode = true;
    values.widthPercent = 79.6;
    values.heightPercent = 50;
    RecalculatePhotoRecords(records, values);
    // 79.6% of 1500 gives 1194 and 50% gives 750; the '%' in the path is stored as it is.
    EXPECT_EQ(records[2], "<n>/none/100%.gif</n><w>1500</w><h>1500</h><nw>1194</nw><nh>750</nh>");
}

TEST(Recalculation, FocusedEntryBecomesTheOnlySelected) {
    PhotoListModel list;
    for (int i = 0; i < 3; ++i) {
        list.items.push_back(ComposePhotoRecord("/p/" + std::to_string(i) + ".jpg", 4000, 3000, 1, 1));
    }
    list.selected = {true, false, true};
    list.focused = 2;
    EXPECT_TRUE(RecalculatePhotoList(list, ResizeValues{}));
    EXPECT_EQ(list.selected, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(list.focused, 2);
    EXPECT_EQ(ExtractTag(list.items[0], "<nh>"), "75");

    PhotoListModel empty;
    // An empty list gives false, keeps no selection and leaves focused at -1.
    EXPECT_FALSE(RecalculatePhotoList(empty, ResizeValues{}));
    EXPECT_TRUE(empty.selected.empty());
    EXPECT_EQ(empty.focused, -1);
}
