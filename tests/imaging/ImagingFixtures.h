#pragma once

// Small images made by the tests themselves, and a temporary folder that cleans up after itself.

#include "imaging/ImagingLayer.h"
#include "imaging/ImagingStartup.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <vips/vips8>

namespace zorvanta::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvanta-imaging-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::filesystem::path Path() const { return path_; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

// An RGBA image of the given pixels (ARGB values, row by row).
inline vips::VImage MakeVipsImage(int width, int height, const std::vector<std::uint32_t>& argb,
                                  bool alpha = true) {
    EnsureImagingInitialised();
    const int bands = alpha ? 4 : 3;
    std::vector<unsigned char> raw(argb.size() * bands);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        raw[i * bands] = RedOf(argb[i]);
        raw[i * bands + 1] = GreenOf(argb[i]);
        raw[i * bands + 2] = BlueOf(argb[i]);
        if (alpha)
            raw[i * bands + 3] = AlphaOf(argb[i]);
    }
    // A copy, so that the image no longer points at `raw`.
    VipsImage* copy =
        vips_image_new_from_memory_copy(raw.data(), raw.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    if (copy == nullptr)
        throw vips::VError();
    return vips::VImage(copy).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

inline std::vector<std::uint32_t> Noise(int width, int height, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
    for (auto& p : px)
        p = random() | 0xFF000000u;
    return px;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace zorvanta::testing
