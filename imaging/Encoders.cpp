#include "imaging/Encoders.h"

#include "imaging/AtomicFile.h"
#include "imaging/Colour.h"
#include "imaging/ImagingStartup.h"
#include "imaging/MetadataWriting.h"
#include "imaging/OutputMark.h"
#include "imaging/OutputNaming.h"

#include <new>

namespace zorvanta {
namespace {

constexpr Clsid MakeClsid(std::uint8_t n) {
    return Clsid{0x5A, 0x52, 0x56, 0x54, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, n};
}

// The encoders' order is that of OutputFormat.
std::optional<OutputFormat> FormatOf(const Clsid& clsid) {
    const auto& encoders = GetImageEncoders();
    for (std::size_t i = 0; i < encoders.size(); ++i)
        if (encoders[i].clsid == clsid)
            return static_cast<OutputFormat>(i);
    return std::nullopt;
}

bool Streams(OutputFormat format) {
    return format == OutputFormat::Jpg || format == OutputFormat::Png || format == OutputFormat::Gif;
}

// Passes an encoder's bytes to the sink, putting `insert` (PNG's IPTC chunk) in at HeadInsertionPoint of
// the first bytes and, with `mark`, the mark before the encoder's closing bytes (TailMark), and keeps the
// sink's failure.
class SinkWriter {
public:
    SinkWriter(const ByteSink& sink, OutputFormat format, std::vector<unsigned char> insert, bool mark)
        : sink_(sink), format_(format), insert_(std::move(insert)), inserted_(insert_.empty()), mark_(mark),
          closing_(mark ? ClosingBytes(format) : 0) {}

    bool Write(const unsigned char* data, std::size_t size) {
        if (inserted_)
            return Hold(data, size);
        head_.insert(head_.end(), data, data + size);
        return head_.size() < kHeadBytes || Splice();
    }
    bool End() { return (inserted_ || Splice()) && Finish(); }
    Status GetStatus() const { return status_; }

private:
    bool Pass(const unsigned char* data, std::size_t size) {
        if (status_ == Status::Ok && size > 0)
            status_ = sink_.Write(data, size);
        return status_ == Status::Ok;
    }
    // Passes all but the last closing bytes seen so far, which wait for the end.
    bool Hold(const unsigned char* data, std::size_t size) {
        if (size >= closing_) {
            const bool passed = Pass(held_.data(), held_.size()) && Pass(data, size - closing_);
            held_.assign(data + size - closing_, data + size);
            return passed;
        }
        held_.insert(held_.end(), data, data + size);
        const std::size_t out = held_.size() - std::min(held_.size(), closing_);
        const bool passed = Pass(held_.data(), out);
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(out));
        return passed;
    }
    bool Splice() {
        inserted_ = true;
        const std::size_t at = HeadInsertionPoint(format_, head_.data(), head_.size());
        head_.insert(head_.begin() + static_cast<std::ptrdiff_t>(at), insert_.begin(), insert_.end());
        return Hold(head_.data(), head_.size());
    }
    // The mark goes before the encoder's closing bytes, when they are what the format closes with.
    bool Finish() {
        if (!mark_)
            return true;
        const std::vector<unsigned char> tail = TailMark(format_);
        if (held_.size() == closing_ && std::equal(held_.begin(), held_.end(), tail.end() - closing_))
            return Pass(tail.data(), tail.size());
        return Pass(held_.data(), held_.size());
    }

    const ByteSink& sink_;
    OutputFormat format_;
    std::vector<unsigned char> insert_;
    bool inserted_;
    bool mark_;
    std::size_t closing_;
    std::vector<unsigned char> head_;
    std::vector<unsigned char> held_;
    Status status_ = Status::Ok;
};

gint64 OnTargetWrite(VipsTargetCustom*, const void* data, gint64 length, gpointer writer) {
    return static_cast<SinkWriter*>(writer)->Write(static_cast<const unsigned char*>(data),
                                                   static_cast<std::size_t>(length))
               ? length
               : -1;
}

int OnTargetEnd(VipsTargetCustom*, gpointer writer) {
    return static_cast<SinkWriter*>(writer)->End() ? 0 : -1;
}

// A libvips target whose bytes go through the writer.
vips::VTarget TargetOf(SinkWriter& writer) {
    VipsTargetCustom* target = vips_target_custom_new();
    g_signal_connect(target, "write", G_CALLBACK(OnTargetWrite), &writer);
    g_signal_connect(target, "end", G_CALLBACK(OnTargetEnd), &writer);
    return vips::VTarget(VIPS_TARGET(target));
}

std::vector<unsigned char> BytesOf(VipsBlob* blob) {
    const std::unique_ptr<VipsBlob, void (*)(VipsBlob*)> owned(
        blob, [](VipsBlob* p) { vips_area_unref(reinterpret_cast<VipsArea*>(p)); });
    std::size_t size = 0;
    const auto* bytes = static_cast<const unsigned char*>(vips_blob_get(blob, &size));
    return bytes == nullptr ? std::vector<unsigned char>{} : std::vector<unsigned char>(bytes, bytes + size);
}

// One attempt at the encoding, with the metadata of `parameters` or without any.
void Encode(const vips::VImage& drawn, OutputFormat format, const EncoderParameters& parameters,
            const PhotoMetadata* metadata, SinkWriter& writer) {
    const vips::VImage img = WithOnlyKeptMetadata(drawn, format, metadata);
    const int quality = parameters.quality.value_or(90);
    const auto lossy = [&] {
        return vips::VImage::option()->set("Q", quality)->set("lossless", parameters.lossless);
    };
    if (Streams(format)) {
        const vips::VTarget target = TargetOf(writer);
        switch (format) {
        case OutputFormat::Jpg:
            img.jpegsave_target(target, vips::VImage::option()->set("Q", quality));
            break;
        case OutputFormat::Png:
            img.pngsave_target(target);
            break;
        default: // GIF
            img.gifsave_target(target);
            break;
        }
        return;
    }
    std::vector<unsigned char> bytes;
    switch (format) {
    case OutputFormat::Bmp:
        // Plain Windows BMP, 24 bits per pixel; with alpha, 32 bits with an alpha mask.
        bytes = BytesOf(
            img.magicksave_buffer(vips::VImage::option()->set("format", img.bands() == 4 ? "BMP" : "BMP3")));
        SetBmpResolution(bytes, img.xres() * 25.4, img.yres() * 25.4);
        break;
    case OutputFormat::Tif:
        // libtiff goes back to write its directory: the file is made in memory.
        bytes = BytesOf(img.tiffsave_buffer(vips::VImage::option()
                                                ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)
                                                ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL)
                                                ->set("resunit", VIPS_FOREIGN_TIFF_RESUNIT_INCH)));
        break;
    case OutputFormat::Webp:
        bytes = BytesOf(img.webpsave_buffer(lossy()));
        break;
    case OutputFormat::Avif:
        bytes = BytesOf(img.heifsave_buffer(lossy()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1)));
        break;
    default: // JPEG XL
        bytes = BytesOf(img.jxlsave_buffer(lossy()));
        break;
    }
    if (bytes.empty())
        throw vips::VError("the encoder gave no bytes");
    if (parameters.outputMark)
        MarkEncodedFile(format, bytes);
    if (writer.Write(bytes.data(), bytes.size()))
        writer.End();
}

} // namespace

const std::vector<ImageCodecInfo>& GetImageEncoders() {
    static const std::vector<ImageCodecInfo> encoders = {
        {MakeClsid(1), "JPEG", "image/jpeg", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
        {MakeClsid(0), "BMP", "image/bmp", "*.BMP;*.DIB;*.RLE"},
        {MakeClsid(6), "PNG", "image/png", "*.PNG"},
        {MakeClsid(2), "GIF", "image/gif", "*.GIF"},
        {MakeClsid(5), "TIFF", "image/tiff", "*.TIF;*.TIFF"},
        {MakeClsid(7), "WEBP", "image/webp", "*.WEBP"},
        {MakeClsid(8), "AVIF", "image/avif", "*.AVIF"},
        {MakeClsid(9), "JXL", "image/jxl", "*.JXL"},
    };
    return encoders;
}

std::optional<bool> EncoderKeepsAlpha(const Clsid& encoder, const EncoderParameters* parameters) {
    const std::optional<OutputFormat> format = FormatOf(encoder);
    if (!format)
        return std::nullopt;
    return FormatKeepsAlpha(*format) ||
           (*format == OutputFormat::Bmp && parameters != nullptr && parameters->keepTransparency);
}

Status EncodePicture(const DrawPicture& draw, const Clsid& encoder, const EncoderParameters* parameters,
                     const ByteSink& sink) {
    EnsureImagingInitialised();
    const std::optional<OutputFormat> format = FormatOf(encoder);
    if (!format)
        return Status::InvalidParameter;
    const EncoderParameters options = parameters != nullptr ? *parameters : EncoderParameters{};
    if (FormatIsLossy(*format) && options.quality && (*options.quality < 1 || *options.quality > 100))
        return Status::InvalidParameter;
    std::vector<unsigned char> insert;
    if (*format == OutputFormat::Png && options.metadata != nullptr)
        insert = PngIptcChunk(options.metadata->iptc);
    // One attempt; a failed write fails the encoder too, and the write's own status is the one to give.
    const auto attempt = [&](const PhotoMetadata* metadata, std::vector<unsigned char> head) {
        // A streamed file gets its mark on the way; the others have it put in whole (MarkEncodedFile).
        SinkWriter writer(sink, *format, std::move(head), options.outputMark && Streams(*format));
        try {
            Encode(draw(), *format, options, metadata, writer);
        } catch (const vips::VError&) {
            if (writer.GetStatus() == Status::Ok)
                throw;
            vips_error_clear();
        }
        return writer.GetStatus();
    };
    try {
        try {
            return attempt(options.metadata, insert);
        } catch (const vips::VError&) {
            if (options.metadata == nullptr)
                throw;
        }
        // Perhaps only the metadata was refused: once more without it, from a new picture (the first one
        // may have been read already). A decode failure comes back the same way and is thrown then.
        vips_error_clear();
        if (const Status restarted = sink.Restart(); restarted != Status::Ok)
            return restarted;
        return attempt(nullptr, {});
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

Status EncodePictureToFile(const DrawPicture& draw, const std::string& path, const Clsid& encoder,
                           const EncoderParameters* parameters) {
    AtomicFile file;
    Status status = file.Open(path);
    if (status != Status::Ok)
        return status;
    const ByteSink sink{
        [&file](const unsigned char* data, std::size_t size) { return file.Write(data, size); },
        [&file, &path] { return file.Open(path); }};
    status = EncodePicture(draw, encoder, parameters, sink);
    if (status != Status::Ok)
        return status;
    if (parameters != nullptr && parameters->modificationTime)
        file.SetModificationTime(*parameters->modificationTime);
    return file.Commit();
}

namespace {

// The bitmap as a picture for the encoder: with alpha only when the encoder keeps it and a pixel is not
// opaque, else put on white.
vips::VImage PictureOfBitmap(const Bitmap& bitmap, bool keepAlpha) {
    const std::size_t count = static_cast<std::size_t>(bitmap.Width()) * bitmap.Height();
    std::vector<unsigned char> rgba(count * 4);
    const std::uint32_t* px = bitmap.Pixels();
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* o = rgba.data() + i * 4;
        o[0] = RedOf(px[i]), o[1] = GreenOf(px[i]), o[2] = BlueOf(px[i]), o[3] = AlphaOf(px[i]);
    }
    VipsImage* copy = vips_image_new_from_memory_copy(rgba.data(), rgba.size(), bitmap.Width(),
                                                      bitmap.Height(), 4, VIPS_FORMAT_UCHAR);
    if (copy == nullptr)
        throw vips::VError();
    vips::VImage picture = vips::VImage(copy).copy(vips::VImage::option()
                                                       ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                                                       ->set("xres", bitmap.HorizontalResolution() / 25.4)
                                                       ->set("yres", bitmap.VerticalResolution() / 25.4));
    const bool alpha = keepAlpha && bitmap.HasTransparency();
    if (!alpha)
        picture = FinishColours(picture, false, false);
    // The pixels are copied out at once: the encoder may ask for the picture twice.
    return picture.copy_memory();
}

// Runs `save` on the bitmap's picture; an encoder's failure is a GenericError.
Status SaveBitmapWith(const Bitmap& bitmap, const Clsid& encoder, const EncoderParameters* parameters,
                      const std::function<Status(const DrawPicture&)>& save) {
    EnsureImagingInitialised();
    if (bitmap.IsEmpty())
        return Status::WrongState;
    const std::optional<bool> keepAlpha = EncoderKeepsAlpha(encoder, parameters);
    if (!keepAlpha)
        return Status::InvalidParameter;
    try {
        const vips::VImage picture = PictureOfBitmap(bitmap, *keepAlpha);
        return save([&picture] { return picture; });
    } catch (const vips::VError&) {
        vips_error_clear();
        return Status::GenericError;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

} // namespace

Status SaveBitmapToFile(const Bitmap& bitmap, const std::string& path, const Clsid& encoder,
                        const EncoderParameters* parameters) {
    return SaveBitmapWith(bitmap, encoder, parameters, [&](const DrawPicture& draw) {
        return EncodePictureToFile(draw, path, encoder, parameters);
    });
}

Status SaveBitmapToStream(const Bitmap& bitmap, ByteStream& stream, const Clsid& encoder,
                          const EncoderParameters* parameters) {
    // Into memory first: the stream can't take back what an encoding that starts over wrote.
    std::vector<unsigned char> bytes;
    const ByteSink sink{[&bytes](const unsigned char* data, std::size_t size) {
                            bytes.insert(bytes.end(), data, data + size);
                            return Status::Ok;
                        },
                        [&bytes] {
                            bytes.clear();
                            return Status::Ok;
                        }};
    Status status = SaveBitmapWith(bitmap, encoder, parameters, [&](const DrawPicture& draw) {
        return EncodePicture(draw, encoder, parameters, sink);
    });
    std::size_t done = 0;
    while (status == Status::Ok && done < bytes.size()) {
        std::size_t written = 0;
        status = stream.Write(bytes.data() + done, bytes.size() - done, &written);
        if (status == Status::Ok && written == 0)
            status = Status::WriteFailed;
        done += written;
    }
    return status;
}

} // namespace zorvanta
