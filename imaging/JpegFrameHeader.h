#pragma once

// The frame header (SOF segment) of a JPEG file: its size, whether it is progressive, and each
// component's sampling factors, read from the file itself. libvips' "jpeg-chroma-subsample" label can't
// stand in for it: it calls 4:2:2 progressive photos "4:2:0".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvanta {

struct JpegComponent {
    int horizontal = 1; // sampling factors, 1..4
    int vertical = 1;
};

struct JpegFrame {
    int width = 0;
    int height = 0;
    bool progressive = false;
    std::vector<JpegComponent> components;
};

// Walks the markers from the start of the file to the first frame header; nothing when the file can't be
// read or has no sound frame header before its image data.
std::optional<JpegFrame> ReadJpegFrame(const std::string& path);

// The bytes of DCT coefficients a decoder holds for the whole frame (2 bytes each, every component at its
// own resolution, in whole blocks): what a progressive JPEG keeps until its last scan.
std::uint64_t CoefficientBytes(const JpegFrame& frame);

// The memory a decoder of the file holds beyond its streamed rows: CoefficientBytes for a progressive JPEG,
// 0 for any other file. Reads the file's first segments only.
std::uint64_t ProgressiveJpegMemory(const std::string& path);

} // namespace zorvanta
