#include "cli/CliReport.h"

#include "i18n/Translation.h"

#include <algorithm>
#include <fstream>

namespace zorvanta {
namespace {

// The length of the valid UTF-8 sequence at the start of `text` (shortest form, no surrogates, at most
// U+10FFFF); 0 when it doesn't start with one.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

std::string Number(const std::optional<std::uint32_t>& value) {
    return value ? std::to_string(*value) : "null";
}

std::string SignedNumber(const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : "null";
}

const char* StatusName(CliReportStatus status) {
    switch (status) {
    case CliReportStatus::Written:
        return "written";
    case CliReportStatus::Skipped:
        return "skipped";
    case CliReportStatus::Failed:
        break;
    case CliReportStatus::Planned:
        return "planned";
    }
    return "failed";
}

std::string AsWritten(const char* english) {
    return english;
}

// "name":"path", and "name_base64":"..." after it when the path isn't valid UTF-8.
std::string PathField(const char* name, const std::string& path) {
    bool valid = true;
    std::string field = std::string("\"") + name + "\":" + JsonString(path, &valid);
    if (!valid)
        field += std::string(",\"") + name + "_base64\":\"" + Base64(path) + '"';
    return field;
}

} // namespace

std::string JsonString(std::string_view text, bool* valid) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    bool allValid = true;
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        const unsigned char c = static_cast<unsigned char>(text[0]);
        if (length == 0) {
            json += "\xEF\xBF\xBD"; // U+FFFD
            allValid = false;
            text.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            json += "\\u00";
            json += kHex[c >> 4];
            json += kHex[c & 0xF];
        } else {
            json.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    if (valid != nullptr)
        *valid = allValid;
    return json + '"';
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::string FormatReportLine(const CliReportLine& line) {
    std::string json = "{" + PathField("source", line.source);
    json += ",\"width\":" + Number(line.size ? std::optional(line.size->width) : std::nullopt);
    json += ",\"height\":" + Number(line.size ? std::optional(line.size->height) : std::nullopt);
    json +=
        ",\"new_width\":" + SignedNumber(line.newSize ? std::optional(line.newSize->width) : std::nullopt);
    json +=
        ",\"new_height\":" + SignedNumber(line.newSize ? std::optional(line.newSize->height) : std::nullopt);
    json += "," + (line.output ? PathField("output", *line.output) : std::string("\"output\":null"));
    json += std::string(",\"status\":\"") + StatusName(line.status) + '"';
    if (line.failure) {
        json += ",\"reason\":" + JsonString(ReasonText(*line.failure, AsWritten));
        json += ",\"reason_local\":" + JsonString(ReasonText(*line.failure, Tr));
        json += line.status != CliReportStatus::Failed
                    ? std::string(",\"cause\":null")
                    : std::string(",\"cause\":\"") +
                          (line.failure->cause == FailureCause::Machine ? "machine" : "input") + '"';
    } else {
        json += ",\"reason\":null,\"reason_local\":null,\"cause\":null";
    }
    json += ",\"bytes\":" + std::to_string(line.bytes);
    json += ",\"ms\":" + std::to_string(line.milliseconds) + "}";
    return json;
}

bool IsReportFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string first;
    if (!file || !std::getline(file, first))
        return file.good() || file.eof(); // empty
    // {"source":...,"status":"...",...,"ms":N}
    const std::size_t ms = first.rfind(",\"ms\":");
    return first.starts_with("{\"source\":") && first.find(",\"status\":\"") != std::string::npos &&
           ms != std::string::npos && first.size() > ms + 7 && first.back() == '}' &&
           std::all_of(first.begin() + static_cast<std::ptrdiff_t>(ms + 6), first.end() - 1,
                       [](char c) { return c >= '0' && c <= '9'; });
}

void CliReport::Write(const CliReportLine& line) {
    if (stream_ == nullptr)
        return;
    *stream_ << FormatReportLine(line) << '\n' << std::flush;
    if (!*stream_)
        failed_ = true;
}

} // namespace zorvanta
