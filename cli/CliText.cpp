#include "cli/CliText.h"

#include <algorithm>

namespace zorvanta {

int CliExitCode(std::size_t failureCount, std::size_t machineFailureCount) {
    if (machineFailureCount != 0)
        return kCliExitTempFail;
    return failureCount == 0 ? kCliExitWritten : kCliExitFailed;
}

std::string EscapeDryRunField(const std::string& field) {
    std::string escaped;
    escaped.reserve(field.size());
    for (const char ch : field) {
        switch (ch) {
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

std::string FormatDryRunLine(const CliPhoto& photo) {
    return EscapeDryRunField(photo.sourcePath) + '\t' + std::to_string(photo.width) + 'x' +
           std::to_string(photo.height) + '\t' + std::to_string(photo.newWidth) + 'x' +
           std::to_string(photo.newHeight) + '\t' + EscapeDryRunField(photo.outputPath);
}

std::string FormatFailureLine(const std::string& path, const std::string& reason) {
    return "zorvanta-cli: " + path + ": " + reason;
}

std::string FormatCliSummary(std::size_t written, std::size_t skipped, std::size_t failed) {
    return "Zapisano: " + std::to_string(written) +
           ", pominięto (nowy plik już istnieje): " + std::to_string(skipped) +
           ", nie zapisano: " + std::to_string(failed) + ".";
}

std::string FormatProgressBar(std::size_t finished, std::size_t total, std::size_t barWidth) {
    finished = std::min(finished, total);
    const std::size_t filled = total == 0 ? barWidth : finished * barWidth / total;
    const std::size_t percent = total == 0 ? 100 : finished * 100 / total;
    const std::string totalText = std::to_string(total);
    std::string count = std::to_string(finished);
    count.insert(0, totalText.size() - count.size(), ' ');
    std::string percentText = std::to_string(percent);
    percentText.insert(0, 3 - percentText.size(), ' ');
    return '[' + std::string(filled, '#') + std::string(barWidth - filled, '-') + "] " + count + '/' +
           totalText + ' ' + percentText + '%';
}

} // namespace zorvanta
