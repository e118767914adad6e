#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// A path as a field of a --dry-run line: tab, line feed, carriage return and backslash written as the
// sequences \t, \n, \r and \\, so that every line has exactly four fields; other bytes as they are.
std::string EscapeDryRunField(const std::string& field);

// "SOURCE\tWxH\tNWxNH\tOUTPUT", the --dry-run line (no line end), the paths escaped.
std::string FormatDryRunLine(const CliPhoto& photo);

// "zorvanta-cli: FILE: REASON", one failure on standard error (no line end).
std::string FormatFailureLine(const std::string& path, const std::string& reason);

// "Zapisano: 12, pominięto (nowy plik już istnieje): 3, nie zapisano: 1.", the summary of a run shown on a
// terminal (no line end).
std::string FormatCliSummary(std::size_t written, std::size_t skipped, std::size_t failed);

// "[#########---------]  12/40  30%": `barWidth` cells, the count right-aligned to the total's width, the
// percentage rounded down (so 100% only at the end). No line end.
std::string FormatProgressBar(std::size_t finished, std::size_t total, std::size_t barWidth = 30);

} // namespace zorvanta
