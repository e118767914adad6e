#pragma once

// What the update check's caller program reports to the program, on its file descriptor
// UpdaterReportFd: one letter, and for an answer the library's whole 32-bit result in decimal after it.
namespace zorvanta {

inline constexpr int UpdaterReportFd = 3;
inline constexpr char UpdaterReportAnswer = 'A';    // "A<answer>": _SprVer returned <answer>
inline constexpr char UpdaterReportNoEntry = 'E';   // the library has no "_SprVer"
inline constexpr char UpdaterReportNotLoaded = 'L'; // the library could not be loaded

} // namespace zorvanta
