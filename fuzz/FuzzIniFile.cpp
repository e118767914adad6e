// The settings file: any bytes read as an INI file and as the window's settings (which must stay within their
// bounds), then a value written into it and read back.
#include "fuzz/FuzzCheck.h"
#include "settings/IniFile.h"
#include "settings/WindowSettings.h"

#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

using namespace zorvanta;

namespace {

// A name the writer can put on a line of its own: no line break, '=', brackets or comment mark, no blanks at
// its ends, not empty.
std::string Name(FuzzedDataProvider& input) {
    std::string name;
    for (char c : input.ConsumeRandomLengthString(12))
        if (c != '\n' && c != '\r' && c != '=' && c != '[' && c != ']' && c != ';' && c != '#' && c != ' ' &&
            c != '\t' && c != '\0')
            name += c;
    return name.empty() ? "k" : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/dev/shm/zorvanta-fuzz-" + std::to_string(getpid()) + ".ini";
    FuzzedDataProvider input(data, size);
    const std::string section = Name(input), key = Name(input);
    std::string value;
    for (char c : input.ConsumeRandomLengthString(24))
        if (c != '\n' && c != '\r' && c != '\0')
            value += c;
    const std::string content = input.ConsumeRemainingBytesAsString();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;

    ParseIniInteger(content);
    IniFile ini(path);
    ini.ReadValue(section, key);
    ini.ReadInteger(section, key, 3);
    const StoredWindowSettings read = ReadWindowSettings(path);
    FUZZ_CHECK(read.top.value_or(0) >= MinWindowCoordinate && read.top.value_or(0) <= MaxWindowCoordinate);
    FUZZ_CHECK(read.left.value_or(0) >= MinWindowCoordinate && read.left.value_or(0) <= MaxWindowCoordinate);
    FUZZ_CHECK(read.width.value_or(0) >= 0 && read.width.value_or(0) <= MaxWindowExtent);
    FUZZ_CHECK(read.height.value_or(0) >= 0 && read.height.value_or(0) <= MaxWindowExtent);
    FUZZ_CHECK(read.listPaneWidth.value_or(0) >= 0 && read.listPaneWidth.value_or(0) <= MaxWindowExtent);

    ini.WriteString(section, key, value);
    std::size_t begin = value.find_first_not_of(" \t");
    std::size_t end = value.find_last_not_of(" \t");
    const std::string trimmed = begin == std::string::npos ? "" : value.substr(begin, end - begin + 1);
    FUZZ_CHECK(ini.ReadValue(section, key) == trimmed);
    unlink(path.c_str());
    return 0;
}
