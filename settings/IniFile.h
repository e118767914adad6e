#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace zorvanta {

// Raised when a value cannot be written; the message is "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& path);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Reads an integer the way the settings file stores it: signed decimal, "$hex" or "0x"/"0X" hex
// (hex up to 32 bits, taken as a signed 32-bit value); any other text gives nothing.
std::optional<int> ParseIniInteger(const std::string& text);

// An INI file in the manner of the system's profile functions. Section and key names are matched
// without regard to ASCII letter case; names and values are trimmed of surrounding blanks (spaces, tabs
// and carriage returns). Reading never creates or changes the file. Each write reads the file afresh,
// replaces the key's value where it stands (a missing section is appended at the end, a missing key at
// the end of its section), keeps every other byte, and puts the result in place through a temporary file
// in the same folder and a rename, so a failed write leaves the old file as it was. A symbolic link stays a
// link: the file it points to is the one replaced. The file keeps its permissions, and a read-only file (not
// writable by the user, or with no write permission at all) is not written.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    // The value as it stands, or nothing when the file, section or key is missing.
    std::optional<std::string> ReadValue(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // The integer, or nothing when the key is missing or its value is not an integer.
    std::optional<int> ReadInteger(const std::string& section, const std::string& key) const;
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // A switch is an integer; nonzero means on.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Each throws IniWriteError when the file cannot be read back or written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string path_;
};

} // namespace zorvanta
