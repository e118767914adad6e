#include "imaging/JpegFrameHeader.h"

#include "imaging/RegularFile.h"

#include <algorithm>

namespace zorvanta {
namespace {

bool IsFrameHeader(unsigned char marker) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(unsigned char marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

} // namespace

std::optional<JpegFrame> ReadJpegFrame(const std::string& path) {
    const FileReader file(path);
    unsigned char head[2];
    if (!file.ReadAt(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8)
        return std::nullopt;
    std::uint64_t at = 2;
    // Metadata segments come first and are at most 64 KB each: a few hundred of them is no photo.
    for (int segment = 0; segment < 1000; ++segment) {
        unsigned char marker[4];
        if (!file.ReadAt(at, marker, 2) || marker[0] != 0xFF)
            return std::nullopt;
        if (marker[1] == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker[1] == 0xDA || marker[1] == 0xD9) // image data or the end before any frame header
            return std::nullopt;
        if (!file.ReadAt(at + 2, marker + 2, 2))
            return std::nullopt;
        const std::size_t length = static_cast<std::size_t>(marker[2]) << 8 | marker[3];
        if (length < 2)
            return std::nullopt;
        if (IsFrameHeader(marker[1])) {
            unsigned char sof[6 + 3 * 255];
            if (length < 8 || length - 2 > sizeof sof || !file.ReadAt(at + 4, sof, length - 2))
                return std::nullopt;
            JpegFrame frame;
            frame.height = sof[1] << 8 | sof[2];
            frame.width = sof[3] << 8 | sof[4];
            frame.progressive = IsProgressive(marker[1]);
            const int count = sof[5];
            if (count < 1 || length - 8 < static_cast<std::size_t>(3 * count))
                return std::nullopt;
            for (int c = 0; c < count; ++c) {
                const int h = sof[6 + 3 * c + 1] >> 4, v = sof[6 + 3 * c + 1] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return std::nullopt;
                frame.components.push_back({h, v});
            }
            return frame;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::uint64_t CoefficientBytes(const JpegFrame& frame) {
    int maxH = 1, maxV = 1;
    for (const JpegComponent& c : frame.components)
        maxH = std::max(maxH, c.horizontal), maxV = std::max(maxV, c.vertical);
    std::uint64_t bytes = 0;
    for (const JpegComponent& c : frame.components) {
        // libjpeg keeps whole blocks of 8 x 8, padded to whole MCUs (a block per sampling factor).
        const std::uint64_t blocksWide =
            CeilDiv(CeilDiv(CeilDiv(static_cast<std::uint64_t>(frame.width) * c.horizontal, maxH), 8),
                    c.horizontal) *
            c.horizontal;
        const std::uint64_t blocksHigh =
            CeilDiv(CeilDiv(CeilDiv(static_cast<std::uint64_t>(frame.height) * c.vertical, maxV), 8),
                    c.vertical) *
            c.vertical;
        bytes += blocksWide * blocksHigh * 64 * 2;
    }
    return bytes;
}

std::uint64_t ProgressiveJpegMemory(const std::string& path) {
    const std::optional<JpegFrame> frame = ReadJpegFrame(path);
    return frame && frame->progressive ? CoefficientBytes(*frame) : 0;
}

} // namespace zorvanta
