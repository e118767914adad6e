#include "settings/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorvanta {

namespace {

struct Line {
    std::string text; // without its line ending
    std::string eol;  // "\r\n", "\n" or "" for a last line without one
};

// A carriage return is a blank too: one that ends a last line's text, with no line feed after it, becomes
// part of a CRLF line end once a line is written after it, and the line must mean the same either way.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::vector<Line> SplitLines(const std::string& content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t nl = content.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back({content.substr(start), ""});
            break;
        }
        std::size_t end = nl;
        std::string eol = "\n";
        if (end > start && content[end - 1] == '\r') {
            --end;
            eol = "\r\n";
        }
        lines.push_back({content.substr(start, end - start), eol});
        start = nl + 1;
    }
    return lines;
}

// The section's name when the line is a section header.
std::optional<std::string> SectionName(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty() || t[0] != '[')
        return std::nullopt;
    const std::size_t close = t.find(']');
    return Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

bool IsComment(const std::string& text) {
    const std::string t = Trim(text);
    return !t.empty() && (t[0] == ';' || t[0] == '#');
}

// Position of the '=' of a key line whose key matches, or npos.
std::size_t KeyEquals(const std::string& text, const std::string& key) {
    if (IsComment(text))
        return std::string::npos;
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || !SameName(Trim(text.substr(0, eq)), key))
        return std::string::npos;
    return eq;
}

bool IsKeyLine(const std::string& text) {
    return !IsComment(text) && !SectionName(text) && text.find('=') != std::string::npos;
}

// Index of the first header of the section, or npos.
std::size_t FindSection(const std::vector<Line>& lines, const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (name && SameName(*name, section))
            return i;
    }
    return std::string::npos;
}

// Whole file as bytes; nothing when it does not exist. Throws when it exists and cannot be read.
std::optional<std::string> ReadAll(const std::string& path, bool throwOnError) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st {};
        if (throwOnError && stat(path.c_str(), &st) == 0)
            throw IniWriteError(path);
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        if (throwOnError)
            throw IniWriteError(path);
        return std::nullopt;
    }
    return buffer.str();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write replaces: path itself, or the file at the end of its chain of symbolic links (which may
// not exist yet), so that a link stays a link. Nothing when the chain does not end.
std::optional<std::filesystem::path> LinkTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec)))
            return target;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            return std::nullopt;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return std::nullopt;
}

// A file the user may not write, or one marked read-only (no write permission for anybody, which root
// would otherwise write through), is left alone.
bool IsReadOnly(const struct stat& st, const std::string& path) {
    return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

// Puts content in place atomically: a temporary file beside the target, then a rename. The target is
// the file a link points to; it keeps its permissions, a new one gets the usual ones.
void ReplaceFile(const std::string& path, const std::string& content) {
    const auto resolved = LinkTarget(path);
    if (!resolved)
        throw IniWriteError(path);
    const std::string target = resolved->string();
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && IsReadOnly(st, target))
        throw IniWriteError(path);
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    std::string tmp = FolderOf(target) + "/.vindoral-ini-XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        throw IniWriteError(path);
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        throw IniWriteError(path);
    }
}

} // namespace

IniWriteError::IniWriteError(const std::string& path)
    : std::runtime_error("Unable to write to " + path), path_(path) {}

std::optional<int> ParseIniInteger(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f')
            digit = LowerAscii(c) - 'a' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    std::int64_t value;
    if (base == 16) {
        // Hex spells the 32 bits: $FFFFFFFF is -1.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    } else {
        value = static_cast<std::int64_t>(magnitude);
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::optional<std::string> IniFile::ReadValue(const std::string& section, const std::string& key) const {
    const auto content = ReadAll(path_, false);
    if (!content)
        return std::nullopt;
    const std::vector<Line> lines = SplitLines(*content);
    const std::size_t header = FindSection(lines, section);
    if (header == std::string::npos)
        return std::nullopt;
    for (std::size_t i = header + 1; i < lines.size() && !SectionName(lines[i].text); ++i) {
        const std::size_t eq = KeyEquals(lines[i].text, key);
        if (eq != std::string::npos)
            return Trim(lines[i].text.substr(eq + 1));
    }
    return std::nullopt;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    return ReadValue(section, key).value_or(defaultValue);
}

std::optional<int> IniFile::ReadInteger(const std::string& section, const std::string& key) const {
    const auto value = ReadValue(section, key);
    return value ? ParseIniInteger(*value) : std::nullopt;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    return ReadInteger(section, key).value_or(defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    const std::string content = ReadAll(path_, true).value_or("");
    std::vector<Line> lines = SplitLines(content);
    std::string eol = "\n";
    for (const Line& line : lines)
        if (line.eol == "\r\n")
            eol = "\r\n";
    const std::string keyLine = key + "=" + value;

    const std::size_t header = FindSection(lines, section);
    if (header == std::string::npos) {
        if (!lines.empty() && lines.back().eol.empty())
            lines.back().eol = eol;
        // A blank line sets the new section apart from what comes before it.
        if (!lines.empty() && !Trim(lines.back().text).empty())
            lines.push_back({"", eol});
        lines.push_back({"[" + section + "]", eol});
        lines.push_back({keyLine, eol});
    } else {
        std::size_t lastKey = header;
        bool replaced = false;
        for (std::size_t i = header + 1; i < lines.size() && !SectionName(lines[i].text); ++i) {
            const std::size_t eq = KeyEquals(lines[i].text, key);
            if (eq != std::string::npos) {
                // Keep the key as it is spelt and the blanks after '='; only the value changes.
                std::size_t valueStart = eq + 1;
                while (valueStart < lines[i].text.size() && IsBlank(lines[i].text[valueStart]))
                    ++valueStart;
                lines[i].text = lines[i].text.substr(0, valueStart) + value;
                replaced = true;
                break;
            }
            if (IsKeyLine(lines[i].text))
                lastKey = i;
        }
        if (!replaced) {
            if (lines[lastKey].eol.empty())
                lines[lastKey].eol = eol;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey) + 1, Line{keyLine, eol});
        }
    }

    std::string result;
    result.reserve(content.size() + keyLine.size() + section.size() + 8);
    for (const Line& line : lines)
        result += line.text + line.eol;
    ReplaceFile(path_, result);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

} // namespace zorvanta
