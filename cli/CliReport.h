#pragma once

// The --report of a run: one JSON object a line (JSON Lines) for every path of the job, so that a pipeline
// learns which file became which, how large it is and why one failed, without reading the messages.

#include "cli/CliRun.h"
#include "imaging/BatchEngine.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zorvanta {

// "planned" is what --dry-run gives a photo it would write.
enum class CliReportStatus { Written, Skipped, Failed, Planned };

struct CliReportLine {
    std::string source;
    std::optional<CliSourceSize> size; // once the header was read
    std::optional<CliNewSize> newSize;
    std::optional<std::string> output; // nothing for a path that gives no photo
    CliReportStatus status = CliReportStatus::Failed;
    std::optional<EntryFailure> failure;
    std::uint64_t bytes = 0;        // the new file's size when it was written
    std::uint64_t milliseconds = 0; // the photo's render and write
};

// The line as one JSON object, without a line end:
// {"source":S,"width":N,"height":N,"new_width":N,"new_height":N,"output":S,"status":"written",
//  "reason":S,"reason_local":S,"cause":"input","bytes":N,"ms":N}
// with null for what is not known (sizes, output, and reason, reason_local and cause unless it failed; a
// skipped photo may have a reason, but no cause).
// "reason" is the English message, "reason_local" the same in the user's language, "cause" "input" (running
// it again won't help) or "machine" (another machine may succeed). A path is a JSON string; where it is not
// valid UTF-8 its odd bytes become U+FFFD there, and "source_base64" or "output_base64" follows with the
// path's exact bytes in base64.
std::string FormatReportLine(const CliReportLine& line);

// The text as a JSON string with its quotes: valid UTF-8 as it is, '"', '\\' and control characters escaped,
// every byte that is not part of valid UTF-8 as U+FFFD. `valid` (may be null) tells whether the text was
// valid UTF-8.
std::string JsonString(std::string_view text, bool* valid = nullptr);

// The bytes in standard base64 with padding.
std::string Base64(std::string_view bytes);

// Whether the file holds a report of an earlier run (its first line is a report line: a JSON object of the
// form FormatReportLine writes), or nothing at all; what --report may write over.
bool IsReportFile(const std::string& path);

// Where the report's lines go: each written whole and flushed, so that a pipeline can follow the file as
// photos end. Without a stream nothing is written. Not thread-safe: the batch engine reports one photo at a
// time.
class CliReport {
public:
    explicit CliReport(std::ostream* stream = nullptr) : stream_(stream) {}
    void Write(const CliReportLine& line);
    // Whether a line could not be written (a full disc, a closed pipe).
    bool Failed() const { return failed_; }

private:
    std::ostream* stream_;
    bool failed_ = false;
};

} // namespace zorvanta
