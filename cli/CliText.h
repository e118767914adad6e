#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvanta {

// One accepted photo of the command line, in processing order.
struct CliPhoto {
    std::string sourcePath;
    std::uint32_t width = 0; // as read from the file's header
    std::uint32_t height = 0;
    std::int32_t newWidth = 0; // as the size rule gives it (may be 0: that photo then fails)
    std::int32_t newHeight = 0;
    std::string outputPath;
};

// Exit statuses: every photo written; some photo not written through its own fault (unreadable, damaged, ...)
// or the call's; a usage error (nothing written); some photo not written through the machine's fault (a full
// disc, an I/O error, out of memory), where a run on another machine may succeed (EX_TEMPFAIL).
inline constexpr int kCliExitWritten = 0;
inline constexpr int kCliExitFailed = 1;
inline constexpr int kCliExitUsage = 2;
inline constexpr int kCliExitTempFail = 75;

// 0 when nothing failed, 75 when any failure was the machine's, 1 otherwise.
int CliExitCode(std::size_t failureCount, std::size_t machineFailureCount = 0);

// A path (or any text from outside: a reason, a value typed in a call) as it goes into one line of output,
// so that no name can forge a line, split a --dry-run line's fields or reach the terminal as a control
// sequence: tab, line feed, carriage return and backslash are written as \t, \n, \r and \\; every other
// control byte (C0, DEL), the C1 controls U+0080..U+009F (as their two UTF-8 bytes) and every byte that is
// not part of valid UTF-8 (a Latin-2 name, say) as \xHH, per byte, in lower-case hexadecimal. Valid UTF-8
// text stays as it is, and the escaping can be undone byte for byte.
std::string EscapeForLine(std::string_view text);

// "SOURCE\tWxH\tNWxNH\tOUTPUT", the --dry-run line (no line end), the paths escaped.
std::string FormatDryRunLine(const CliPhoto& photo);

// "zorvanta-cli: FILE: REASON", one failure on standard error (no line end), the file and the reason (given
// in the user's language) escaped.
std::string FormatFailureLine(const std::string& path, const std::string& reason);

// "Written: 12, skipped (new file exists already): 3, not written: 1.", the summary of a run shown on a
// terminal, in the user's language (no line end); then, when a walk passed over earlier runs' new files,
// " Earlier new files passed over: 2.".
std::string FormatCliSummary(std::size_t written, std::size_t skipped, std::size_t failed,
                             std::size_t passedOver = 0);

// "[#########---------]  12/40  30%": `barWidth` cells, the count right-aligned to the total's width, the
// percentage rounded down (so 100% only at the end). No line end.
std::string FormatProgressBar(std::size_t finished, std::size_t total, std::size_t barWidth = 30);

} // namespace zorvanta
