#pragma once

// What the reliability tests share: a temporary folder, a look at a written picture, and the expected
// colour of a sample once a format without alpha has put the picture on white.

#include "imaging/OutputNaming.h"
#include "imaging/PhotoJob.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvanta::testing {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("zorvanta-" + tag + "-XXXXXX")).string();
        path_ = mkdtemp(pattern.data());
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// The colour a picture pixel should have in a file of this format: no alpha in JPEG and BMP, so a
// transparent pixel comes out on white; a fully transparent pixel keeps no colour worth comparing.
inline std::uint32_t AsWritten(std::uint32_t argb, OutputFormat format) {
    if (format == OutputFormat::Png || format == OutputFormat::Gif)
        return AlphaOf(argb) == 0 ? 0u : argb;
    const int a = AlphaOf(argb);
    const auto onWhite = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return MakeArgb(255, onWhite(RedOf(argb)), onWhite(GreenOf(argb)), onWhite(BlueOf(argb)));
}

// How far two colours are apart: the largest channel difference; fully transparent colours are equal.
inline int Distance(std::uint32_t a, std::uint32_t b) {
    if (AlphaOf(a) == 0 && AlphaOf(b) == 0)
        return 0;
    return std::max({std::abs(AlphaOf(a) - AlphaOf(b)), std::abs(RedOf(a) - RedOf(b)),
                     std::abs(GreenOf(a) - GreenOf(b)), std::abs(BlueOf(a) - BlueOf(b))});
}

// The written file as its own pixels (read back at its own size with the nearest method).
inline RenderResult ReadBack(const std::string& path) {
    const ImageHeader header = ReadImageHeader(path);
    return Render({path, header.width, header.height, ScalingMethod::Nearest, false});
}

} // namespace zorvanta::testing
