#pragma once

// The imaging layer: the few imaging operations the program needs, implemented on libvips, one concern a
// file along a photo's way:
// - source: SourceOpening (the format from the first bytes, the loaders), SourceImage (Image: the header,
//   its metadata and the decode), JpegFrameHeader;
// - drawing: PhotoPipeline (DrawPhoto, the whole way as one libvips pipeline) over Scaling, Orientation
//   and Colour (with Grayscale's model), each step a libvips operation or a PixelStage of ours; Bitmap and
//   Graphics for the preview's in-memory picture;
// - encoding: Encoders, MetadataWriting, OutputMark; ByteStream for saving to a stream;
// - file: AtomicFile (included by whoever writes files).
// Every call returns a Status; no exception ever leaves this layer but where a header says so.

#include "imaging/Bitmap.h"
#include "imaging/ByteStream.h"
#include "imaging/Encoders.h"
#include "imaging/Graphics.h"
#include "imaging/ImagingStatus.h"
#include "imaging/PhotoPipeline.h"
#include "imaging/Scaling.h"
#include "imaging/SourceImage.h"
#include "imaging/SourceOpening.h"
