#pragma once

#include "cli/CliOptions.h"
#include "cli/CliText.h"
#include "imaging/BatchEngine.h"
#include "photolist/PhotoSources.h"

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zorvanta {

struct CliSourceSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct CliNewSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What the command line needs of the photo list, the size rules and the imaging layer. Every member must be
// set (help and usage errors need none); renderAndWrite, readHeader and newSize are called from several
// worker threads at once (a photo that changed is measured again where it is written).
struct CliPipeline {
    // Every file under a folder, subfolders included, in the folder walk's order: each path is the folder's
    // text (with a '/' appended unless it ends in one) followed by the file's path below it; and each folder
    // that could not be listed (its errno, see WalkFolderTree).
    std::function<std::vector<WalkedPath>(const std::string& folder)> walkFolder;
    // Whether the path names a photo by its extension.
    std::function<bool(const std::string& path)> isAcceptedPhoto;
    // Whether the file carries the mark of a new file the command line wrote (an earlier run's).
    std::function<bool(const std::string& path)> carriesOutputMark;
    // Whether an existing file is a whole new file, to be kept by --skip-existing (IsWholeImageFile).
    std::function<bool(const std::string& path)> isWholeFile;
    // Why a photo can't be written at this new size in the options' format, or nullptr (NewSizeRefusal,
    // FormatSizeRefusal).
    std::function<const char*(CliNewSize newSize, const CliOptions& options)> sizeRefusal;
    // The photo's width and height from its header; nothing when it can't be read.
    std::function<std::optional<CliSourceSize>(const std::string& path)> readHeader;
    // The new size by the rule the options choose (add-time box-fit for --size, exact box, percent).
    std::function<CliNewSize(CliSourceSize source, const CliOptions& options)> newSize;
    // The new file's path from the source path, the options' affix, position and format, and the folder text.
    std::function<std::string(const std::string& sourcePath, const std::string& folder,
                              const CliOptions& options)>
        outputPath;
    // Renders the photo at its new size and writes it to its output path, marked as the command line's new
    // file; why, when that failed.
    std::function<std::optional<EntryFailure>(const CliPhoto& photo, const CliOptions& options)>
        renderAndWrite;
};

// The reason given in the report for a file of a walked folder that is an earlier run's new file: it
// carries the command line's mark and lies where this run writes its new files.
inline constexpr const char* kEarlierNewFileReason =
    N_("an earlier run's new file (it carries the program's mark), passed over");

// The reasons of a photo that changed after its header was read: it can't be read any more, or it changed
// while it was read for its new file.
inline constexpr const char* kSourceChangedUnreadableReason =
    N_("the photo changed after its size was read and can no longer be read");
inline constexpr const char* kSourceChangedWhileReadReason = N_("the photo changed while it was being read");

// The whole command line: parses `arguments` (those after the program name), gathers the photos (those of
// the --files-from list after those of the command line; a walked folder that can't be listed is a failure;
// files of a walked folder that carry the mark of an earlier run's new file and lie where this run writes
// its new files are passed over, counted and reported), plans the new files of the whole job (the first
// photo that names a new file writes it; a later one fails naming it), keeps the --shard part's, sizes them,
// refuses sizes the format can't take, passes over those whose new file exists whole (--skip-existing),
// then prints them (--dry-run) or writes them on the batch engine, measuring again a photo that changed
// since its header was read. `err` gets usage errors, failures and,
// when `errIsTerminal`, a progress bar and a summary; `in` is read for "--files-from -"; --report's lines go
// to their file or, for "-", to `out`. Returns the exit status (see CliExitCode).
int RunCli(const std::vector<std::string>& arguments, const CliPipeline& pipeline, std::ostream& out,
           std::ostream& err, bool errIsTerminal, std::istream& in = std::cin);

} // namespace zorvanta
