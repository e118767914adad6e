// New files on a camera card's file system (exFAT), which takes names that differ only in letter case for
// one file: two photos whose new names differ so land on one file, and a new file can land on a photo. The
// plan decides by the file each name lands on, as for equal names.
#include "imaging/BatchEngine.h"
#include "imaging/NameFolding.h"
#include "tests/reliability/FaultConditions.h"
#include "tests/reliability/ReliabilityHelpers.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zorvanta;
using namespace zorvanta::testing;
namespace fs = std::filesystem;

namespace {

#define MOUNT_CARD_OR_SKIP(card, work)                                                                       \
    LoopFileSystem card;                                                                                     \
    fs::create_directories(work / "card");                                                                   \
    if (!card.MountExfat(work / "card.img", work / "card", 32))                                              \
        GTEST_SKIP() << "no exFAT here: it needs root, a loop device, FUSE and the packages exfatprogs and " \
                        "exfat-fuse (scripts/deps.sh installs them)";

TEST(CameraCard, TheCardsFoldingIsLearned) {
    ScratchFolder work("card");
    MOUNT_CARD_OR_SKIP(card, work);
    EXPECT_TRUE(FolderFoldsCase(work / "card")); // empty: by a probe
    EXPECT_TRUE(fs::is_empty(work / "card"));    // the probe is gone
    std::ofstream(work / "card/DSC_0001.JPG") << "photo";
    EXPECT_TRUE(FolderFoldsCase(work / "card")); // by the photo's name in small letters
}

TEST(CameraCard, NamesThatTheCardTakesForOneFileAreOneNewFile) {
    ScratchFolder work("card");
    MOUNT_CARD_OR_SKIP(card, work);
    const std::string out = work / "card/";
    fs::create_directories(work / "photos/a");
    fs::create_directories(work / "photos/b");
    std::ofstream(out + "X_n.JPG") << "a photo on the card";
    const std::vector<BatchEntry> entries = {
        {0, work / "photos/a/IMG_1.jpg", out + "IMG_1_n.jpg", out},
        {1, work / "photos/b/img_1.jpg", out + "img_1_n.jpg", out}, // the same file on the card
        {2, out + "X_n.JPG", out + "X_n_n.jpg", out},
        {3, work / "photos/x.jpg", out + "x_n.jpg", out}, // would land on the photo X_n.JPG
        {4, work / "photos/y.jpg", out + "y_n.jpg", out},
    };
    const std::vector<std::optional<EntryFailure>> plan = PlanBatch(entries);
    EXPECT_EQ(plan[0], std::nullopt);
    EXPECT_EQ(plan[1], (EntryFailure{kSameOutputReason, work / "photos/a/IMG_1.jpg"}));
    EXPECT_EQ(plan[2], std::nullopt);
    EXPECT_EQ(plan[3], (EntryFailure{kOutputIsSourceReason}));
    EXPECT_EQ(plan[4], std::nullopt);
}

// On an ordinary file system the same names are files of their own.
TEST(CameraCard, AnOrdinaryFolderKeepsBothSpellings) {
    ScratchFolder work("not-card");
    const std::string out = work / "";
    const std::vector<BatchEntry> entries = {
        {0, work / "a/IMG_1.jpg", out + "IMG_1_n.jpg", out},
        {1, work / "b/img_1.jpg", out + "img_1_n.jpg", out},
    };
    EXPECT_EQ(PlanBatch(entries), (std::vector<std::optional<EntryFailure>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(work.Names().size(), 0u); // the probe left nothing
}

// Under --keep-tree a photo's folder is made below the output folder; a new file of that name would take
// its place, so it fails naming the photo the folder is for, whichever comes first.
TEST(CameraCard, ANewFileNamedLikeAFolderOfTheRunFails) {
    ScratchFolder work("tree");
    const std::string out = work / "out/";
    const std::vector<BatchEntry> entries = {
        {0, work / "in/_na.jpg/b.jpg", out + "_na.jpg/_nb.jpg", out + "_na.jpg/"},
        {1, work / "in/a.jpg", out + "_na.jpg", out},
    };
    const std::vector<std::optional<EntryFailure>> plan = PlanBatch(entries);
    EXPECT_EQ(plan[0], std::nullopt);
    EXPECT_EQ(plan[1], (EntryFailure{kNameIsFolderReason, work / "in/_na.jpg/b.jpg"}));
}

} // namespace
