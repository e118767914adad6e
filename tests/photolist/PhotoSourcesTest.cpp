/*
 * Tests how photo paths are gathered: the extension filters for the window and for the command
 * line, the path-splitting helpers, and folder walks. The walks run over a temporary tree with
 * hidden files, odd names, and symbolic links that loop, repeat or dangle. ScanFolder and
 * QueueDroppedPaths append to a caller's pending list. WalkFolderTree also reports folders it
 * cannot read, which is checked in a child process that gives up root rights.
 */
#include "photolist/PhotoSources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zorvanta;
namespace fs = std::filesystem;

// Matching uses the text after the last dot of the final path component and ignores ASCII case
// only. So a.txt.jpg and .jpg pass, while a dot only in a folder name, a trailing dot or space, or
// a non-ASCII É do not.
TEST(PhotoSources, AcceptedExtensions) {
    struct Case {
        std::string path;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"/f/a.bmp", true},         {"/f/a.jpg", true},         {"/f/a.jpeg", true},  {"/f/a.tif", true},
        {"/f/a.tiff", true},        {"/f/a.png", true},         {"/f/a.gif", true},   {"/f/PHOTO.JPG", true},
        {"/f/IMAGE.TIFF", true},    {"/f/a.JpEg", true},        {"/f/.jpg", true},    {"/f/a.txt.jpg", true},
        {"/f/a.jpe", false},        {"/f/noext", false},        {"/f/trail.", false}, {"/f/a.jpg.txt", false},
        {"/f.jpg/noext", false},    {"/f.jpg/", false},         {"/f/a.jpg ", false}, {"/f/a.webp", false},
        {"/f/a.\xC3\x89PG", false}, {"/f/a.J\xC3\x89G", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasAcceptedExtension(c.path), c.accepted) << c.path;
    }
    // ExtensionOf keeps the dot and the original case, and gives an empty string when the only dot
    // is in a folder name.
    EXPECT_EQ(ExtensionOf("/f/a.b.JPG"), ".JPG");
    EXPECT_EQ(ExtensionOf("/f.d/a"), "");
}

// Folder parts keep their trailing slash and are empty when the path has none. FolderText adds a
// slash only when one is missing, so / stays /.
TEST(PhotoSources, FolderAndFileNameParts) {
    EXPECT_EQ(FolderOfPath("/Foto/a.jpg"), "/Foto/");
    EXPECT_EQ(FolderOfPath("/a.jpg"), "/");
    EXPECT_EQ(FolderOfPath("a.jpg"), "");
    EXPECT_EQ(FileNameOfPath("/Foto/x/a b.jpg"), "a b.jpg");
    EXPECT_EQ(FileNameOfPath("a.jpg"), "a.jpg");
    EXPECT_EQ(FolderText("/Foto"), "/Foto/");
    EXPECT_EQ(FolderText("/Foto/"), "/Foto/");
    EXPECT_EQ(FolderText("/"), "/");
}

// Builds a fresh tree for each test under the gtest temp folder, named with the process id;
// remove_all first clears any tree left there from before.
class FolderWalk : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::path(::testing::TempDir()) / ("zorvanta_walk_" + std::to_string(::getpid()));
        fs::remove_all(base);
        // root ends with a slash, the form the walk functions are given and the form the expected
        // paths are built from.
        root = (base / "root").string() + "/";
        for (const char* name : {"A.JPG", "b.Tiff", "c.jpe", "noext", "trail.", ".hidden.png", "x<y>.gif",
                                 "z.gif", "m/inner.png", "m/deep/d.bmp", "outside/o.png"}) {
            const fs::path path =
                (fs::path(name).string().rfind("outside", 0) == 0 ? base : base / "root") / name;
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
        // These four links give a cycle to the top, a cycle onto its own parent, a link leaving
        // the tree and a link to nothing.
        fs::create_directory_symlink(base / "root", base / "root/m/loop");   // a cycle back to the top
        fs::create_directory_symlink(base / "root/m", base / "root/m/self"); // a cycle onto itself
        fs::create_directory_symlink(base / "outside", base / "root/m/link");
        fs::create_symlink(base / "nowhere", base / "root/m/dangling");
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base;
    std::string root;
};

TEST_F(FolderWalk, DepthFirstSortedHiddenIncludedLinksFollowedOnce) {
    std::vector<std::string> pending = {"/already/queued.jpg"};
    ScanFolder(root, pending);
    const std::vector<std::string> expected = {
        "/already/queued.jpg", root + ".hidden.png", root + "A.JPG",        root + "b.Tiff",
        root + "c.jpe",        root + "m/dangling",  root + "m/deep/d.bmp", root + "m/inner.png",
        root + "m/link/o.png", root + "noext",       root + "trail.",       root + "x<y>.gif",
        root + "z.gif",
    };
    EXPECT_EQ(pending, expected);

    // Filtering afterwards drops c.jpe, noext, trail. and m/dangling, leaving the nine accepted
    // paths.
    std::vector<std::string> photos;
    for (const std::string& path : pending) {
        if (HasAcceptedExtension(path)) {
            photos.push_back(path);
        }
    }
    const std::vector<std::string> expectedPhotos = {
        "/already/queued.jpg", root + ".hidden.png",  root + "A.JPG",
        root + "b.Tiff",       root + "m/deep/d.bmp", root + "m/inner.png",
        root + "m/link/o.png", root + "x<y>.gif",     root + "z.gif",
    };
    EXPECT_EQ(photos, expectedPhotos);
}

// Neither a missing folder nor a file given with a trailing slash throws or adds entries.
TEST_F(FolderWalk, MissingFolderFindsNothing) {
    std::vector<std::string> pending;
    ScanFolder((base / "missing").string() + "/", pending);
    ScanFolder(root + "A.JPG/", pending);
    EXPECT_TRUE(pending.empty());
}

// Dropped files keep drop order, and the missing file is left out. A folder, with or without a
// trailing slash, is expanded where it was dropped, so d.bmp appears twice.
TEST_F(FolderWalk, DropQueuesInDropOrderWithFolderContentAtItsPlace) {
    std::vector<std::string> pending;
    QueueDroppedPaths({root + "z.gif", root + "A.JPG", root + "m/deep", (base / "missing.jpg").string(),
                       root + "m/deep/", root + "b.Tiff"},
                      pending);
    const std::vector<std::string> expected = {
        root + "z.gif", root + "A.JPG", root + "m/deep/d.bmp", root + "m/deep/d.bmp", root + "b.Tiff",
    };
    EXPECT_EQ(pending, expected);
}

// a_link sorts before z_real, so the real folder is first met through the link, yet it must still
// be walked under its own name too. up leads back to the folder being walked and adds nothing.
// Names are kept as raw bytes, and 0xB1 sorts after x.
TEST_F(FolderWalk, EveryFolderIsWalkedWhicheverLinkToItComesFirst) {
    const fs::path pair = base / "pair";
    fs::create_directories(pair / "z_real");
    std::ofstream(pair / "z_real" / "x.jpg") << "x";
    std::ofstream(pair / "z_real" / "\xB1\xE6.jpg") << "x"; // Latin-2 bytes: no valid UTF-8
    fs::create_directory_symlink(pair / "z_real", pair / "a_link");
    fs::create_directory_symlink(pair, pair / "z_real" / "up"); // a cycle through the linked folder
    std::vector<std::string> pending;
    const std::string top = pair.string() + "/";
    ScanFolder(top, pending);
    const std::vector<std::string> expected = {
        top + "a_link/x.jpg",
        top + "a_link/\xB1\xE6.jpg",
        top + "z_real/x.jpg",
        top + "z_real/\xB1\xE6.jpg",
    };
    EXPECT_EQ(pending, expected);
}

// The command-line filter accepts HEIC, HEIF, AVIF, WebP and JXL in any ASCII case, as well as the
// window's formats. It still judges only the final component's extension.
TEST(PhotoSources, CommandLineExtensionsAddTheModernFormats) {
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {{"/f/a.jpg", true},  {"/f/a.HEIC", true}, {"/f/a.heif", true},   {"/f/a.avif", true},
                 {"/f/a.WebP", true}, {"/f/a.jxl", true},  {"/f/a.jxl/b", false}, {"/f/a.svg", false},
                 {"/f/a.jp2", false}, {"/f/heic", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(HasCommandLinePhotoExtension(c.path), c.accepted) << c.path;
        if (std::string(c.path) != "/f/a.jpg")
            EXPECT_FALSE(HasAcceptedExtension(c.path)) << c.path; // the window's list stays as designed
    }
}

// Run as a user without root's right to read every folder (in a child process), the walk names each folder
// it can't list, and one whose entries it can't look at, after what it did find; the window's walk leaves
// them out without a word, as designed.
TEST_F(FolderWalk, FoldersThatCantBeReadAreNamed) {
    const fs::path top = base / "perm";
    for (const char* name : {"a.jpg", "locked/b.jpg", "listonly/c.jpg", "z.jpg"}) {
        fs::create_directories((top / name).parent_path());
        std::ofstream(top / name) << "x";
    }
    // The bits for others must allow reading and entering base and top, so another user can reach
    // the test folders. locked grants others nothing, and listonly grants reading without search.
    fs::permissions(base, fs::perms(0755));
    fs::permissions(top, fs::perms(0755));
    fs::permissions(top / "locked", fs::perms(0700));   // neither listed nor entered by others
    fs::permissions(top / "listonly", fs::perms(0744)); // listed, but its entries can't be looked at
    const std::string t = top.string() + "/";
    // Runs walk in a forked child and returns what the child wrote to the pipe; when the test runs
    // as root, the child first drops to uid and gid 65534. setgid comes before setuid because a
    // process that has given up root can no longer change its group. Exit codes 2 and 3 mark a
    // failed drop and a short write.
    const auto walkAsAnotherUser = [&](auto walk) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            const std::string text = walk();
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // copied from the test process.
            const ssize_t written = ::write(fds[1], text.data(), text.size());
            ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
        }
        ::close(fds[1]);
        std::string text;
        char buffer[4096];
        // End of file arrives only because the parent closed its own write end, which leaves the
        // child's copy as the last one.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return text;
    };
    // WalkFolderTree yields each file with error 0, and each unreadable folder with a trailing
    // slash and its errno after the files found in it. listonly's c.jpg is still listed, and then
    // listonly/ and locked/ are named with EACCES.
    EXPECT_EQ(walkAsAnotherUser([&] {
                  std::string text;
                  for (const WalkedPath& met : WalkFolderTree(t))
                      text += met.path + " " + std::to_string(met.error) + "\n";
                  return text;
              }),
              t + "a.jpg 0\n" + t + "listonly/c.jpg 0\n" + t + "listonly/ " + std::to_string(EACCES) + "\n" +
                  t + "locked/ " + std::to_string(EACCES) + "\n" + t + "z.jpg 0\n");
    // ScanFolder, run under the same user, keeps the same files and leaves out the folder errors.
    EXPECT_EQ(walkAsAnotherUser([&] {
                  std::vector<std::string> pending;
                  ScanFolder(t, pending);
                  std::string text;
                  for (const std::string& path : pending)
                      text += path + "\n";
                  return text;
              }),
              t + "a.jpg\n" + t + "listonly/c.jpg\n" + t + "z.jpg\n");
    EXPECT_STREQ(DescribeUnreadableFolder(EACCES),
                 "no permission to read the folder: its photos are left out");
}
