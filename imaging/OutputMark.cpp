#include "imaging/OutputMark.h"

#include "imaging/MetadataWriting.h"
#include "imaging/RegularFile.h"
#include "imaging/SourceOpening.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace zorvanta {
namespace {

constexpr unsigned char kBmpMark[4] = {'Z', 'o', 'r', 'v'};
constexpr char kWebpChunk[4] = {'Z', 'O', 'R', 'V'};
constexpr std::size_t kJxlMarkAt = 12 + 20; // after the signature box and the file type box

const std::string kMark(kOutputMarkText);
// PNG's end chunk: no data, its type and its CRC.
const std::vector<unsigned char> kPngEnd = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
// Enough of a file's start to tell its format.
constexpr std::size_t kSniffBytes = 32;

void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(v >> (big ? 24 - 8 * i : 8 * i));
}

std::uint32_t Get32(const unsigned char* b, bool big) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[i]) << (big ? 24 - 8 * i : 8 * i);
    return v;
}

// An ISO media box of the type around the data.
std::vector<unsigned char> Box(const char type[4], const std::string& data) {
    std::vector<unsigned char> box(8);
    Put32(box, 0, static_cast<std::uint32_t>(8 + data.size()), true);
    std::memcpy(box.data() + 4, type, 4);
    box.insert(box.end(), data.begin(), data.end());
    return box;
}

std::vector<unsigned char> WebpChunk() {
    std::vector<unsigned char> chunk(8);
    std::memcpy(chunk.data(), kWebpChunk, 4);
    Put32(chunk, 4, static_cast<std::uint32_t>(kMark.size()), false);
    chunk.insert(chunk.end(), kMark.begin(), kMark.end());
    if (kMark.size() % 2 != 0)
        chunk.push_back(0); // chunks are padded to an even size
    return chunk;
}

bool Matches(const unsigned char* at, std::size_t available, const std::vector<unsigned char>& expected) {
    return available >= expected.size() && std::equal(expected.begin(), expected.end(), at);
}

bool TiffDescriptionIsMark(const FileReader& file, const unsigned char* head, std::size_t size) {
    if (size < 8)
        return false;
    const bool big = head[0] == 'M';
    if ((big ? head[3] : head[2]) != 42) // classic TIFF only; libvips writes BigTIFF only when asked
        return false;
    const std::uint32_t ifd = Get32(head + 4, big);
    unsigned char count[2];
    if (!file.ReadAt(ifd, count, 2))
        return false;
    const int entries = big ? count[0] << 8 | count[1] : count[1] << 8 | count[0];
    for (int i = 0; i < entries; ++i) {
        unsigned char entry[12];
        if (!file.ReadAt(ifd + 2 + 12 * static_cast<std::uint64_t>(i), entry, 12))
            return false;
        const int tag = big ? entry[0] << 8 | entry[1] : entry[1] << 8 | entry[0];
        if (tag != 270) // ImageDescription
            continue;
        const std::uint32_t length = Get32(entry + 4, big);
        if (length != kMark.size() + 1) // ASCII with its closing NUL
            return false;
        std::string text(length, '\0');
        return file.ReadAt(Get32(entry + 8, big), text.data(), length) && text == kMark + '\0';
    }
    return false;
}

// The mark as an earlier version put it into a JPEG, PNG or GIF, at HeadInsertionPoint.
std::vector<unsigned char> EarlierHeadMark(OutputFormat format) {
    std::vector<unsigned char> mark;
    switch (format) {
    case OutputFormat::Jpg:
        mark = {0xFF, 0xFE, static_cast<unsigned char>((kMark.size() + 2) >> 8),
                static_cast<unsigned char>(kMark.size() + 2)};
        mark.insert(mark.end(), kMark.begin(), kMark.end());
        break;
    case OutputFormat::Png:
        mark = PngChunk("tEXt", std::string("Comment") + '\0' + kMark);
        break;
    case OutputFormat::Gif:
        mark = {0x21, 0xFE, static_cast<unsigned char>(kMark.size())};
        mark.insert(mark.end(), kMark.begin(), kMark.end());
        mark.push_back(0); // the end of the sub-blocks
        break;
    default:
        break;
    }
    return mark;
}

// A bare JPEG XL codestream in the container (signature and file type boxes, then a jxlc box), which can
// hold a box of ours.
std::vector<unsigned char> JxlContainerOf(const std::vector<unsigned char>& codestream) {
    static const unsigned char signature[12] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    std::vector<unsigned char> container(std::begin(signature), std::end(signature));
    const std::vector<unsigned char> ftyp = Box("ftyp", std::string("jxl \0\0\0\0jxl ", 12));
    container.insert(container.end(), ftyp.begin(), ftyp.end());
    std::vector<unsigned char> header(8);
    Put32(header, 0, static_cast<std::uint32_t>(8 + codestream.size()), true);
    std::memcpy(header.data() + 4, "jxlc", 4);
    container.insert(container.end(), header.begin(), header.end());
    container.insert(container.end(), codestream.begin(), codestream.end());
    return container;
}

std::optional<OutputFormat> OutputFormatOf(SourceFormat format) {
    switch (format) {
    case SourceFormat::Jpeg:
        return OutputFormat::Jpg;
    case SourceFormat::Png:
        return OutputFormat::Png;
    case SourceFormat::Gif:
        return OutputFormat::Gif;
    case SourceFormat::Tiff:
        return OutputFormat::Tif;
    case SourceFormat::Bmp:
        return OutputFormat::Bmp;
    case SourceFormat::Heif:
        return OutputFormat::Avif;
    case SourceFormat::Webp:
        return OutputFormat::Webp;
    case SourceFormat::Jxl:
        return OutputFormat::Jxl;
    case SourceFormat::None:
        break;
    }
    return std::nullopt;
}

// The format of an open file, from its first bytes.
std::optional<OutputFormat> FormatOfFile(const FileReader& file) {
    unsigned char head[kSniffBytes];
    const std::size_t size = std::min<std::uint64_t>(file.Size(), sizeof head);
    if (!file.IsOpen() || !file.ReadAt(0, head, size))
        return std::nullopt;
    return OutputFormatOf(SniffFormat(head, size));
}

bool TailIs(const FileReader& file, const std::vector<unsigned char>& tail) {
    if (file.Size() < tail.size())
        return false;
    std::vector<unsigned char> bytes(tail.size());
    return file.ReadAt(file.Size() - tail.size(), bytes.data(), bytes.size()) && bytes == tail;
}

} // namespace

std::size_t ClosingBytes(OutputFormat format) {
    switch (format) {
    case OutputFormat::Jpg:
        return 2;
    case OutputFormat::Png:
        return 12;
    case OutputFormat::Gif:
        return 1;
    default:
        return 0;
    }
}

std::vector<unsigned char> TailMark(OutputFormat format) {
    std::vector<unsigned char> tail;
    switch (format) {
    case OutputFormat::Jpg:
        tail = {0xFF, 0xFE, static_cast<unsigned char>((kMark.size() + 2) >> 8),
                static_cast<unsigned char>(kMark.size() + 2)};
        tail.insert(tail.end(), kMark.begin(), kMark.end());
        tail.insert(tail.end(), {0xFF, 0xD9});
        break;
    case OutputFormat::Png:
        tail = PngChunk("tEXt", std::string("Comment") + '\0' + kMark);
        tail.insert(tail.end(), kPngEnd.begin(), kPngEnd.end());
        break;
    case OutputFormat::Gif:
        tail = {0x21, 0xFE, static_cast<unsigned char>(kMark.size())};
        tail.insert(tail.end(), kMark.begin(), kMark.end());
        tail.insert(tail.end(), {0x00, 0x3B}); // the end of the sub-blocks, the trailer
        break;
    case OutputFormat::Bmp:
    case OutputFormat::Tif:
        tail.assign(kMark.begin(), kMark.end());
        break;
    case OutputFormat::Webp:
        tail = WebpChunk();
        break;
    case OutputFormat::Avif:
    case OutputFormat::Jxl:
        tail = Box("free", kMark);
        break;
    }
    return tail;
}

void MarkEncodedFile(OutputFormat format, std::vector<unsigned char>& bytes) {
    switch (format) {
    case OutputFormat::Bmp:
        if (bytes.size() < 6)
            return;
        break;
    case OutputFormat::Webp:
        if (bytes.size() < 12)
            return;
        break;
    case OutputFormat::Jxl:
        if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0x0A) // a bare codestream: into a container
            bytes = JxlContainerOf(bytes);
        break;
    case OutputFormat::Tif:
    case OutputFormat::Avif:
        break;
    default:
        return;
    }
    const std::vector<unsigned char> tail = TailMark(format);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    if (format == OutputFormat::Bmp)
        Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()), false);
    if (format == OutputFormat::Webp)
        Put32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8), false);
}

bool EndsWithOutputMark(const std::string& path) {
    const FileReader file(path);
    const std::optional<OutputFormat> format = FormatOfFile(file);
    return format && TailIs(file, TailMark(*format));
}

bool EndsWithClosingBytes(const std::string& path) {
    const FileReader file(path);
    const std::optional<OutputFormat> format = FormatOfFile(file);
    if (!format)
        return false;
    const std::vector<unsigned char> tail = TailMark(*format);
    const std::size_t closing = ClosingBytes(*format);
    return TailIs(file,
                  std::vector<unsigned char>(tail.end() - static_cast<std::ptrdiff_t>(closing), tail.end()));
}

bool CarriesOutputMark(const std::string& path) {
    if (EndsWithOutputMark(path))
        return true;
    // The marks of earlier versions, near the file's start.
    const FileReader file(path);
    unsigned char head[kHeadBytes];
    const std::size_t size = std::min<std::uint64_t>(file.Size(), sizeof head);
    if (!file.IsOpen() || !file.ReadAt(0, head, size))
        return false;
    const auto headMarked = [&](OutputFormat format) {
        const std::size_t at = HeadInsertionPoint(format, head, size);
        return Matches(head + at, size - at, EarlierHeadMark(format));
    };
    switch (SniffFormat(head, size)) {
    case SourceFormat::Jpeg:
        return headMarked(OutputFormat::Jpg);
    case SourceFormat::Png:
        return headMarked(OutputFormat::Png);
    case SourceFormat::Gif:
        return headMarked(OutputFormat::Gif);
    case SourceFormat::Bmp:
        return size >= 10 && std::equal(std::begin(kBmpMark), std::end(kBmpMark), head + 6);
    case SourceFormat::Tiff:
        return TiffDescriptionIsMark(file, head, size);
    case SourceFormat::Jxl:
        return Matches(head + std::min(kJxlMarkAt, size), size - std::min(kJxlMarkAt, size),
                       Box("free", kMark));
    case SourceFormat::Webp: // the mark has always been at the end of these
    case SourceFormat::Heif:
    case SourceFormat::None:
        break;
    }
    return false;
}

} // namespace zorvanta
