#include "cli/CliText.h"

#include "i18n/Translation.h"

#include <algorithm>

namespace zorvanta {

int CliExitCode(std::size_t failureCount, std::size_t machineFailureCount) {
    if (machineFailureCount != 0)
        return kCliExitTempFail;
    return failureCount == 0 ? kCliExitWritten : kCliExitFailed;
}

namespace {

// The length of the valid UTF-8 sequence at the start of `text` (Unicode's well-formed byte sequences:
// no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        low = first == 0xe0 ? 0xa0 : 0x80;
        high = first == 0xed ? 0x9f : 0xbf;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        low = first == 0xf0 ? 0x90 : 0x80;
        high = first == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    return length;
}

void AppendHexEscape(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xf];
}

} // namespace

std::string EscapeForLine(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\t' || byte == '\n' || byte == '\r' || byte == '\\') {
            escaped += '\\';
            escaped += byte == '\t' ? 't' : byte == '\n' ? 'n' : byte == '\r' ? 'r' : '\\';
            ++i;
        } else if (byte < 0x20 || byte == 0x7f) {
            AppendHexEscape(escaped, byte);
            ++i;
        } else if (byte < 0x80) {
            escaped += text[i++];
        } else if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length == 0) {
            AppendHexEscape(escaped, byte);
            ++i;
        } else if (byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) { // C1: U+0080..U+009F
            AppendHexEscape(escaped, byte);
            AppendHexEscape(escaped, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            escaped += text.substr(i, length);
            i += length;
        }
    }
    return escaped;
}

std::string FormatDryRunLine(const CliPhoto& photo) {
    return EscapeForLine(photo.sourcePath) + '\t' + std::to_string(photo.width) + 'x' +
           std::to_string(photo.height) + '\t' + std::to_string(photo.newWidth) + 'x' +
           std::to_string(photo.newHeight) + '\t' + EscapeForLine(photo.outputPath);
}

std::string FormatFailureLine(const std::string& path, const std::string& reason) {
    return "zorvanta-cli: " + EscapeForLine(path) + ": " + EscapeForLine(reason);
}

std::string FormatCliSummary(std::size_t written, std::size_t skipped, std::size_t failed,
                             std::size_t passedOver) {
    std::string summary = Fill(Tr(N_("Written: %s, skipped (new file exists already): %s, not written: %s.")),
                               {std::to_string(written), std::to_string(skipped), std::to_string(failed)});
    if (passedOver > 0)
        summary += ' ' + Fill(Tr(N_("Earlier new files passed over: %s.")), {std::to_string(passedOver)});
    return summary;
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
